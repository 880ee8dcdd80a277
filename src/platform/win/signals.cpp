// The ends of a run that come from outside: the console's control events
// (Ctrl-C and Ctrl-Break without a console of the run's own, the window
// closed, log-off, shut-down). Their handler runs on a thread of its own:
// it waits while the run holds them back, undoes the temporary files and
// ends the process.
#include "platform/signals.h"

#include <windows.h>

#include "platform/temp_files.h"

namespace bausatz {
namespace {

// The one lock that the handler and EndingSignalsHeld share; a thread may
// take it again while it holds it.
CRITICAL_SECTION& EndingLock() {
  struct Lock {
    Lock() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
  };
  static Lock lock;
  return lock.section;
}

BOOL WINAPI OnControlEvent(DWORD event) {
  EnterCriticalSection(&EndingLock());
  UndoTempFilesFromSignal();
  // Ctrl-C and Ctrl-Break end the run as a cancel, the others as a lost
  // terminal.
  const bool cancel = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  ExitProcess(cancel ? kExitCancelled : kExitTerminalGone);
  return TRUE;
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() { EnterCriticalSection(&EndingLock()); }

EndingSignalsHeld::~EndingSignalsHeld() { LeaveCriticalSection(&EndingLock()); }

void InstallSignalHandlers() {
  EndingLock();  // made before any handler can ask for it
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

void EndBySignal(int sig) noexcept { ExitProcess(128 + static_cast<UINT>(sig)); }

void EndAfterUnwinding(int exitCode) noexcept {
  UndoTempFilesFromSignal();
  ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace bausatz

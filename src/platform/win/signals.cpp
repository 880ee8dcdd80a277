// The ends of a run that come from outside: the console's control events.
// Their handler runs on a thread of its own while the run goes on: it
// takes the lock that the run holds while two steps must happen both or
// neither (and while it writes to the console), gives the console back,
// undoes the temporary files and ends the process:
//   Ctrl-C from outside (and under wine the Ctrl-C key), Ctrl-Break: 130;
//   the window closed: 129; log-off, shut-down: 143.
// The Ctrl-C key itself comes as code 3 in the input (no processed input)
// and asks whether to cancel, as on POSIX.
#include "platform/signals.h"

#include <windows.h>

#include "platform/temp_files.h"
#include "platform/win/console_ends.h"

namespace bausatz {
namespace {

// What the handler sees, in one object: the lock, which a thread may take
// again while it holds it, and the console to give back.
struct EndingState {
  EndingState() { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  bool hasConsole = false;
  win::SavedConsole console;
};

EndingState& Ending() {
  static EndingState state;
  return state;
}

constexpr UINT kExitClosed = 128 + 1;     // as SIGHUP
constexpr UINT kExitCtrlC = 128 + 2;      // as SIGINT
constexpr UINT kExitShutDown = 128 + 15;  // as SIGTERM

UINT ExitCodeOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return kExitCtrlC;
    case CTRL_CLOSE_EVENT: return kExitClosed;
    default: return kExitShutDown;  // log-off, shut-down
  }
}

BOOL WINAPI OnControlEvent(DWORD event) {
  EndingState& state = Ending();
  EnterCriticalSection(&state.lock);  // held to the end: the run does not write meanwhile
  if (state.hasConsole) win::GiveBackConsole(state.console, true);
  UndoTempFilesFromSignal();
  // Not ExitProcess: the run's thread may hold a lock of the runtime that
  // the process's orderly end would wait for.
  TerminateProcess(GetCurrentProcess(), ExitCodeOf(event));
  return TRUE;
}

}  // namespace

static_assert(kExitTerminalGone == kExitClosed && kExitCancelled == kExitCtrlC);

namespace win {

void SetEndingConsole(const SavedConsole& saved) {
  EndingSignalsHeld held;
  Ending().console = saved;
  Ending().hasConsole = true;
}

void ClearEndingConsole() {
  EndingSignalsHeld held;
  Ending().hasConsole = false;
}

}  // namespace win

EndingSignalsHeld::EndingSignalsHeld() { EnterCriticalSection(&Ending().lock); }

EndingSignalsHeld::~EndingSignalsHeld() { LeaveCriticalSection(&Ending().lock); }

void InstallSignalHandlers() {
  Ending();  // made before any handler can ask for it
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

void EndBySignal(int sig) noexcept { ExitProcess(128 + static_cast<UINT>(sig)); }

void EndAfterUnwinding(int exitCode) noexcept {
  UndoTempFilesFromSignal();
  ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace bausatz

#include "platform/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/signal_state.h"
#include "platform/temp_files.h"

namespace bausatz {
namespace {

void WriteAllFromSignal(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone: nothing more to give back
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Runs with every other signal blocked (see InstallSignalHandlers), so
// that a second signal cannot cut into it and SIGTTOU cannot stop the
// restore of a run in the background.
void OnFatalSignal(int sig) {
  const SignalTerminal& terminal = g_signalState.terminal;
  int fd = terminal.fd;
  if (fd >= 0) {
    WriteAllFromSignal(fd, kTerminalRestoreLine, kTerminalRestoreLineLength);
    tcsetattr(fd, TCSAFLUSH, &terminal.saved);
  }
  UndoTempFilesFromSignal();
  EndBySignal(sig);
}

}  // namespace

static_assert(kExitTerminalGone == 128 + SIGHUP && kExitCancelled == 128 + SIGINT);

namespace {

// The signals that end a run (kFatalSignals and the real-time ones).
sigset_t FatalSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kFatalSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof saved_ && alignof(sigset_t) <= 8);
  const sigset_t set = FatalSignalSet();
  sigprocmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }

void InstallSignalHandlers() {
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigfillset(&fatal.sa_mask);
  const sigset_t set = FatalSignalSet();
  EndingSignalsHeld held;  // a signal that comes meanwhile finds the action meant for it
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (sigismember(&set, sig) != 1) continue;
    struct sigaction old {};
    if (sigaction(sig, &fatal, &old) != 0) continue;
    if (old.sa_handler != SIG_DFL) sigaction(sig, &old, nullptr);  // ignored, or handled by another
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : kIgnoredSignals) sigaction(sig, &ignore, nullptr);
}

void EndBySignal(int sig) noexcept {
  struct sigaction current {};
  if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(sig, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    raise(sig);  // stays pending while the handler blocks it
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
  }
  _exit(128 + sig);  // ignored at start, or a default action that does not end the process
}

void EndAfterUnwinding(int exitCode) noexcept {
  UndoTempFilesFromSignal();
  EndBySignal(exitCode == kExitCancelled ? SIGINT : SIGHUP);
}

}  // namespace bausatz

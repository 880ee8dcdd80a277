#include "platform/signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/temp_files.h"

namespace bausatz {
namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// Attributes off, autowrap on, cursor shown; a run ended by a signal may
// stop in the middle of a row, so the shell goes on from a fresh line.
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";

// Written only outside the handler; the descriptor is set last, after a
// fence, so that the handler never sees half of the settings.
struct SavedTerminal {
  volatile sig_atomic_t fd = -1;
  termios settings{};
};
SavedTerminal g_terminal;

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
  int fd = g_terminal.fd;
  if (fd >= 0) {
    WriteAllFromSignal(fd, kRestoreBytes, sizeof kRestoreBytes - 1);
    tcsetattr(fd, TCSAFLUSH, &g_terminal.settings);
  }
  UndoTempFilesFromSignal();
  EndBySignal(sig);
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigfillset(&fatal.sa_mask);
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &fatal, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int sig : kIgnoredSignals) sigaction(sig, &ignore, nullptr);
}

void SetSignalTerminal(int fd, const termios& saved) {
  g_terminal.fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_terminal.settings = saved;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_terminal.fd = fd;
}

void ClearSignalTerminal() {
  g_terminal.fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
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
  EndBySignal(exitCode - 128);
}

}  // namespace bausatz

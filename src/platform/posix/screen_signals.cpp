#include "platform/screen_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/terminal_restore.h"

namespace bausatz {
namespace {

// The stop's bytes, in two copies: the console fills the one the handler
// does not read and then switches.
struct StopBytes {
  char stop[96];
  std::size_t stopLength;
  char notStopped[96];
  std::size_t notStoppedLength;
};

// What the handlers reach: put aside before they are installed.
struct ScreenSignalState {
  StopBytes stopBytes[2] = {};
  std::atomic<int> stopBytesShown{-1};  // the copy the handler reads, -1 before the first
  int fd = -1;
  termios saved{};
  termios raw{};
  int wake[2] = {-1, -1};  // the key loop polls wake[0]
  std::atomic<bool> resized{false};
  std::atomic<bool> continued{false};
  std::atomic<bool> active{false};  // the terminal is the run's
  std::atomic<int> continues{0};    // SIGCONTs seen
  bool stopHandled = false;
};
ScreenSignalState g_screenSignals;
static_assert(std::atomic<bool>::is_always_lock_free, "the handlers need plain atomic flags");

constexpr char kTakeBytes[] = "\x1b[?7l";
// The stop did not happen (a process group without a shell to resume it
// discards it): back to the row the cursor was on, and the screen is
// painted where it stands.
constexpr char kNotStoppedBytes[] = "\x1b[A\x1b[?7l";

void Wake() {
  if (g_screenSignals.wake[1] < 0) return;
  char b = 1;
  ssize_t ignored = write(g_screenSignals.wake[1], &b, 1);  // a full pipe wakes anyway
  (void)ignored;
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void OnResize(int) {
  int saved = errno;
  g_screenSignals.resized = true;
  Wake();
  errno = saved;
}

void OnContinue(int) {
  int saved = errno;
  g_screenSignals.continued = true;
  ++g_screenSignals.continues;
  Wake();
  errno = saved;
}

void OnStop(int) {
  int saved = errno;
  ScreenSignalState& s = g_screenSignals;
  const int shown = s.stopBytesShown;
  const StopBytes* bytes = shown >= 0 ? &s.stopBytes[shown] : nullptr;
  if (s.active) {
    ssize_t ignored = bytes != nullptr ? write(s.fd, bytes->stop, bytes->stopLength)
                                       : write(s.fd, kTerminalRestoreLine, kTerminalRestoreLineLength);
    (void)ignored;
    tcsetattr(s.fd, TCSADRAIN, &s.saved);
  }
  // Stopped as by default; the signal is blocked in its handler until now.
  Handle(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  int continuesBefore = s.continues;
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // SIGCONT, which ends the stop, runs its handler before this returns
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  bool stopped = s.continues != continuesBefore;
  // Going on: the terminal is the run's again.
  Handle(SIGTSTP, OnStop);
  if (s.active) {
    tcsetattr(s.fd, TCSADRAIN, &s.raw);
    ssize_t ignored = 0;
    if (stopped)
      ignored = write(s.fd, kTakeBytes, sizeof kTakeBytes - 1);
    else if (bytes != nullptr)
      ignored = write(s.fd, bytes->notStopped, bytes->notStoppedLength);
    else
      ignored = write(s.fd, kNotStoppedBytes, sizeof kNotStoppedBytes - 1);
    (void)ignored;
  }
  if (!stopped) s.resized = true;  // painted again in place
  Wake();
  errno = saved;
}

}  // namespace

void InstallScreenSignals(int fd, const termios& saved, const termios& raw) {
  ScreenSignalState& s = g_screenSignals;
  s.fd = fd;
  s.saved = saved;
  s.raw = raw;
  if (s.wake[0] < 0 && pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) s.wake[0] = s.wake[1] = -1;
  s.resized = false;
  s.continued = false;
  s.active = true;
  Handle(SIGWINCH, OnResize);
  Handle(SIGCONT, OnContinue);
  struct sigaction before {};
  sigaction(SIGTSTP, nullptr, &before);
  s.stopHandled = before.sa_handler != SIG_IGN;  // ignored at the start: stays ignored
  if (s.stopHandled) Handle(SIGTSTP, OnStop);
}

void RemoveScreenSignals() {
  ScreenSignalState& s = g_screenSignals;
  if (!s.active.exchange(false)) return;
  if (s.stopHandled) Handle(SIGTSTP, SIG_DFL);
  Handle(SIGWINCH, SIG_DFL);
  Handle(SIGCONT, SIG_DFL);
  for (int& end : s.wake) {
    if (end >= 0) close(end);
    end = -1;
  }
}

void SetStopBytes(std::string_view stop, std::string_view notStopped) {
  ScreenSignalState& s = g_screenSignals;
  if (stop.size() > sizeof s.stopBytes[0].stop || notStopped.size() > sizeof s.stopBytes[0].notStopped) return;
  const int next = s.stopBytesShown == 0 ? 1 : 0;
  StopBytes& b = s.stopBytes[next];
  stop.copy(b.stop, stop.size());
  b.stopLength = stop.size();
  notStopped.copy(b.notStopped, notStopped.size());
  b.notStoppedLength = notStopped.size();
  s.stopBytesShown = next;  // the handler runs on this thread: it sees either copy whole
}

int ScreenEventFd() { return g_screenSignals.wake[0]; }

ScreenEvents TakeScreenEvents() {
  ScreenSignalState& s = g_screenSignals;
  char drain[64];
  if (s.wake[0] >= 0)
    while (read(s.wake[0], drain, sizeof drain) > 0) {
    }
  ScreenEvents events;
  events.resized = s.resized.exchange(false);
  events.continued = s.continued.exchange(false);
  return events;
}

}  // namespace bausatz

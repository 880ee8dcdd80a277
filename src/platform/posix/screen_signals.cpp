#include "platform/posix/screen_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/signal_state.h"

namespace bausatz {
namespace {

ScreenSignalState& Screen() { return g_signalState.screen; }

constexpr char kTakeBytes[] = "\x1b[?7l";
// The stop did not happen (a process group without a shell to resume it
// discards it): back to the row the cursor was on, and the screen is
// painted where it stands.
constexpr char kNotStoppedBytes[] = "\x1b[A\x1b[?7l";

void Wake() {
  if (Screen().wake[1] < 0) return;
  char b = 1;
  ssize_t ignored = write(Screen().wake[1], &b, 1);  // a full pipe wakes anyway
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
  Screen().resized = true;
  Wake();
  errno = saved;
}

void OnContinue(int) {
  int saved = errno;
  Screen().continued = true;
  ++Screen().continues;
  Wake();
  errno = saved;
}

void OnStop(int) {
  int saved = errno;
  ScreenSignalState& s = Screen();
  const SignalTerminal& t = g_signalState.terminal;
  const int shown = s.stopBytesShown;
  const StopBytes* bytes = shown >= 0 ? &s.stopBytes[shown] : nullptr;
  if (s.active) {
    ssize_t ignored = bytes != nullptr ? write(t.fd, bytes->stop, bytes->stopLength)
                                       : write(t.fd, kTerminalRestoreLine, kTerminalRestoreLineLength);
    (void)ignored;
    tcsetattr(t.fd, TCSADRAIN, &t.saved);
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
    tcsetattr(t.fd, TCSADRAIN, &t.raw);
    ssize_t ignored = 0;
    if (stopped)
      ignored = write(t.fd, kTakeBytes, sizeof kTakeBytes - 1);
    else if (bytes != nullptr)
      ignored = write(t.fd, bytes->notStopped, bytes->notStoppedLength);
    else
      ignored = write(t.fd, kNotStoppedBytes, sizeof kNotStoppedBytes - 1);
    (void)ignored;
  }
  if (!stopped) s.resized = true;  // painted again in place
  Wake();
  errno = saved;
}

}  // namespace

void InstallScreenSignals(const termios& raw) {
  ScreenSignalState& s = Screen();
  g_signalState.terminal.raw = raw;  // seen by the handler once active is set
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
  ScreenSignalState& s = Screen();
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
  ScreenSignalState& s = Screen();
  if (stop.size() > sizeof s.stopBytes[0].stop || notStopped.size() > sizeof s.stopBytes[0].notStopped) return;
  const int next = s.stopBytesShown == 0 ? 1 : 0;
  StopBytes& b = s.stopBytes[next];
  stop.copy(b.stop, stop.size());
  b.stopLength = stop.size();
  notStopped.copy(b.notStopped, notStopped.size());
  b.notStoppedLength = notStopped.size();
  s.stopBytesShown = next;  // the handler runs on this thread: it sees either copy whole
}

int ScreenEventFd() { return Screen().wake[0]; }

ScreenEvents TakeScreenEvents() {
  ScreenSignalState& s = Screen();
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

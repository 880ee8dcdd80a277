// The signals that end a run: the terminal given back, the run's temporary
// files undone, and the process ended by the same signal. The handler only
// reaches what was put aside before it ran: the one terminal of the
// process (here) and the temp-file registry (temp_files.h).
#pragma once

#include <signal.h>
#include <termios.h>

#include <initializer_list>

namespace bausatz {

// The signals given, held back for the life of the object: the mask as
// it was is put back at its end.
class HeldSignals {
 public:
  explicit HeldSignals(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : signals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  explicit HeldSignals(const sigset_t& set) { sigprocmask(SIG_BLOCK, &set, &saved_); }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t saved_;
};

// The signals that end the run by the signal path, held back while two
// steps must happen both or neither.
class EndingSignalsHeld : public HeldSignals {
 public:
  EndingSignalsHeld() : HeldSignals({SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2}) {}
};

// The exit code of RunProgram when the terminal went away under the run:
// main then ends the process as a SIGHUP would have.
constexpr int kExitTerminalGone = 128 + SIGHUP;
// The exit code of RunProgram when the user cancelled the run (Ctrl-C,
// then J): main then ends the process as a SIGINT would have.
constexpr int kExitCancelled = 128 + SIGINT;

// The signals that end a run by the fatal handler: every signal whose
// default action ends the process and that the run has no other use for
// (SIGPIPE and SIGXFSZ are ignored; SIGTSTP, SIGCONT and SIGWINCH belong
// to the screen; SIGKILL and SIGSTOP cannot be caught), the real-time
// signals included.
sigset_t FatalSignalSet();

// Once, at the start of the process: the signals of FatalSignalSet get
// the fatal handler, where they have their default action (a signal
// ignored at start, as under nohup, stays ignored; one that a runtime
// handles before the program starts, as a sanitizer does, stays its own);
// SIGPIPE and SIGXFSZ are ignored, so that a failed write comes back as an
// error that the run reports.
void InstallSignalHandlers();

// The terminal the handler gives back: its descriptor and the settings it
// had before the run. Cleared before the descriptor is closed.
void SetSignalTerminal(int fd, const termios& saved);
void ClearSignalTerminal();

// Ends the process as the signal does by default (status 128 + n for the
// shell); a signal ignored at start ends it with exit code 128 + n
// instead. Async-signal-safe.
[[noreturn]] void EndBySignal(int sig) noexcept;

// The end of a run that unwound to main with one of the two exit codes
// above: what the signal path would undo is undone, then the process ends
// by the signal (SIGHUP for a terminal gone, SIGINT for a cancel).
[[noreturn]] void EndAfterUnwinding(int exitCode) noexcept;

}  // namespace bausatz

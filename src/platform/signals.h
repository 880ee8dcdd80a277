// The signals that end a run: the terminal given back, the run's temporary
// files undone, and the process ended by the same signal. The handler only
// reaches what was put aside before it ran: the terminal the console
// opened and the temp-file registry (temp_files.h), which the twin keeps
// in one object.
#pragma once

namespace bausatz {

// The signals that end the run (those of the fatal path), held back for the
// life of the object while two steps must happen both or neither; the mask
// as it was is put back at its end.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  alignas(8) unsigned char saved_[128];  // the mask before, as the system keeps it
};

// The exit code of RunProgram when the terminal went away under the run:
// main then ends the process as a SIGHUP would have.
constexpr int kExitTerminalGone = 128 + 1;  // SIGHUP
// The exit code of RunProgram when the user cancelled the run (Ctrl-C,
// then J): main then ends the process as a SIGINT would have.
constexpr int kExitCancelled = 128 + 2;  // SIGINT

// The signals that end a run are every signal whose default action ends
// the process and that the run has no other use for (SIGPIPE and SIGXFSZ
// are ignored; SIGTSTP, SIGCONT and SIGWINCH belong to the screen; SIGKILL
// and SIGSTOP cannot be caught), SIGIO and the real-time signals included.
// Once, at the start of the process, they get the fatal handler where they
// have their default action (a signal ignored at start, as under nohup,
// stays ignored; one that a runtime
// handles before the program starts, as a sanitizer does, stays its own);
// SIGPIPE and SIGXFSZ are ignored, so that a failed write comes back as an
// error that the run reports.
void InstallSignalHandlers();

// Ends the process as the signal does by default (status 128 + n for the
// shell); a signal ignored at start ends it with exit code 128 + n
// instead. Async-signal-safe.
[[noreturn]] void EndBySignal(int sig) noexcept;

// The end of a run that unwound to main with one of the two exit codes
// above: what the signal path would undo is undone, then the process ends
// by the signal (SIGHUP for a terminal gone, SIGINT for a cancel).
[[noreturn]] void EndAfterUnwinding(int exitCode) noexcept;

}  // namespace bausatz

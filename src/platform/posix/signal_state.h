// What the signal handlers of the process see, in one object: the run's
// terminal (its descriptor, its settings before the run and the raw ones),
// the bytes that give it back, the screen's flags and the stop's bytes, and
// the slots of the run's temporary files. It is the one piece of mutable
// process-wide state. Outside the handlers it is written only on the main
// thread; each part is published by a fence before the field that makes it
// visible to a handler (the terminal's descriptor, a slot's kind, the copy
// of the stop's bytes), so that a handler never sees half of it.
#pragma once

#include <limits.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <cstddef>

namespace bausatz {

// The signals that end a run (the fatal path), as far as they have fixed
// numbers; the real-time signals join them at run time. SIGIO is among
// them: the run asks for no signal-driven input, so one that comes is
// sent from outside and ends the run as any other would. SIGPIPE and
// SIGXFSZ are not: they are ignored, so that a write to a pipe whose
// reader is gone, or past the file size limit, fails with EPIPE or EFBIG
// and the run reports it and ends with exit code 1, the terminal given
// back. SIGTSTP, SIGCONT and SIGWINCH belong to the screen; SIGKILL and
// SIGSTOP cannot be caught.
inline constexpr int kFatalSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};
inline constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// What gives the terminal back its own state: attributes off, autowrap on,
// the cursor shown. One text for the end of the run, the stop and the
// signal path; the last two add a line end, since the run may stand in the
// middle of a row, so that the shell goes on from a fresh line.
inline constexpr char kTerminalRestoreLine[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";
inline constexpr std::size_t kTerminalRestoreLineLength = sizeof kTerminalRestoreLine - 1;
inline constexpr std::size_t kTerminalRestoreLength = kTerminalRestoreLineLength - 2;  // without the line end

// The run's terminal: the one copy of its settings, which the console, the
// stop and the fatal path all give back.
struct SignalTerminal {
  volatile sig_atomic_t fd = -1;  // set last; -1: no terminal to give back
  termios saved{};                // before the run
  termios raw{};                  // the run's own (set before the screen signals)
};

// The stop's bytes, in two copies: the console fills the one the handler
// does not read and then switches.
struct StopBytes {
  char stop[96];
  std::size_t stopLength;
  char notStopped[96];
  std::size_t notStoppedLength;
};

// The screen signals (SIGWINCH, SIGTSTP, SIGCONT).
struct ScreenSignalState {
  StopBytes stopBytes[2] = {};
  std::atomic<int> stopBytesShown{-1};  // the copy the handler reads, -1 before the first
  int wake[2] = {-1, -1};               // the key loop polls wake[0]
  std::atomic<bool> resized{false};
  std::atomic<bool> continued{false};
  std::atomic<bool> active{false};  // the terminal is the run's
  std::atomic<int> continues{0};    // SIGCONTs seen
  bool stopHandled = false;
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handlers need plain atomic flags");

// One registered change on disk (temp_files.h): its kind is set last.
enum TempSlotKind : int { kSlotFree = 0, kSlotTemp, kSlotRewrite, kSlotAppend };
inline constexpr int kTempSlots = 16;
struct TempSlot {
  volatile sig_atomic_t kind = kSlotFree;
  char target[PATH_MAX];
  char backup[PATH_MAX];
  off_t length = 0;
  off_t appendFrom = 0;
};

struct SignalState {
  SignalTerminal terminal;
  ScreenSignalState screen;
  TempSlot tempSlots[kTempSlots];
};

// The one object (signal_state.cpp).
extern SignalState g_signalState;

// What was written before is seen by a handler before what is written
// after (the handlers run on the thread that writes).
inline void FenceForHandlers() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// The terminal the handlers give back: its descriptor and the settings it
// had before the run. Cleared before the descriptor is closed.
void SetSignalTerminal(int fd, const termios& saved);
void ClearSignalTerminal();

}  // namespace bausatz

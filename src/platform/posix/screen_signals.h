// The signals that change the screen under a run: a resize of the
// terminal, a stop from outside and the continue after it. The handlers set
// flags and wake the key loop through a pipe; the console acts on them
// there. Only the stop is done in the handler itself, since the run may be
// busy elsewhere: the terminal is given back, the process stops, and after
// the continue the terminal is taken again (raw mode) before the key loop
// draws the screen afresh.
#pragma once

#include <termios.h>

#include <string_view>

namespace bausatz {

struct ScreenEvents {
  bool resized = false;    // SIGWINCH came
  bool continued = false;  // the process went on after a stop
};

// Once the terminal of SetSignalTerminal (signal_state.h) is in raw mode:
// its raw settings, which the continue after a stop takes again. SIGTSTP
// keeps being ignored when it was ignored at the start.
void InstallScreenSignals(const termios& raw);
// Before the terminal is given back at the end: the default actions again.
void RemoveScreenSignals();
// What the stop takes back and gives: `stop` is written before the
// terminal is given back (it erases the run's part of the screen, so that
// the fresh copy after the continue is the only one), `notStopped` when
// the stop did not happen (the cursor back where it was). Set by the
// console after each write to the terminal; each at most 96 bytes.
void SetStopBytes(std::string_view stop, std::string_view notStopped);
// Readable when an event waits; -1 when none are installed.
int ScreenEventFd();
// The events since the last call; the wake-up bytes are drained.
ScreenEvents TakeScreenEvents();

}  // namespace bausatz

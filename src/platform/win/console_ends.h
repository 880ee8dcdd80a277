// The console as every end of the run gives it back, the ending handler's
// among them (signals.cpp keeps it where that handler finds it).
#pragma once

#include <windows.h>

namespace bausatz::win {

struct SavedConsole {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD inMode = 0;
  DWORD outMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0;
};

// Puts the modes, the cursor's shape and the attributes back; the cursor
// goes to the start of a row of its own.
void GiveBackConsole(const SavedConsole& saved, bool freshRow);

// The console the ending handler gives back, from the run's console's
// start to its end; the handler takes the same lock (EndingSignalsHeld).
void SetEndingConsole(const SavedConsole& saved);
void ClearEndingConsole();

}  // namespace bausatz::win

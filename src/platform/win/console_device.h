// The Windows console as the run's console sees it: a window of cells in
// a screen buffer, a cursor, and a queue of input records. The system's
// console (console_device.cpp) and the tests' recording one implement it.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

namespace bausatz::win {

// The console window in the screen buffer (0-based buffer coordinates)
// and the cursor in it (1-based, counted from the window's top left).
struct ConsoleWindow {
  int left = 0, top = 0;
  int columns = 80, rows = 25;
  int cursorColumn = 1, cursorRow = 25;
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  virtual ConsoleWindow Window() = 0;
  // One row of cells at a place of the buffer: one WriteConsoleOutputW.
  virtual void WriteCells(COORD at, const CHAR_INFO* cells, int count) = 0;
  // The rows of the rectangle (inclusive) move up by `rows`; the rows that
  // come in at the bottom are blank in the attribute.
  virtual void ScrollUp(SMALL_RECT area, int rows, WORD attributes) = 0;
  virtual void SetCursor(COORD at) = 0;
  virtual void ShowCursor(bool visible) = 0;
  virtual void Bell() = 0;
  // Text at the cursor, as a console program's plain output goes.
  virtual void WriteText(std::wstring_view text) = 0;
  // Whether an input record is there, waiting up to the given time for
  // one; false only when the time ran out (ReadInput would still wait).
  virtual bool WaitInput(DWORD milliseconds) = 0;
  // The next input record; false when no record can come any more.
  virtual bool ReadInput(INPUT_RECORD& record) = 0;
  // The console's attributes at the start of the run.
  virtual WORD StartAttributes() = 0;
  // The modes, the cursor's shape and the attributes as they were before
  // the run. Doing it twice is harmless.
  virtual void Restore() = 0;
};

// The process's console (CONIN$, CONOUT$), taken into the run's input
// mode; null when the process has none.
std::unique_ptr<ConsoleDevice> OpenSystemConsole();

}  // namespace bausatz::win

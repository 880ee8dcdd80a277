// The process's console: CONIN$ in the run's input mode (window events,
// no processed, line or echo input, no quick-edit), CONOUT$ written in
// cells; what both were before the run comes back at every end.
#include "platform/win/console_device.h"

#include <memory>

#include "platform/signals.h"
#include "platform/win/console_ends.h"

namespace bausatz::win {
namespace {

// ENABLE_EXTENDED_FLAGS makes the missing quick-edit bit count; without it SetConsoleMode would
// leave quick-edit as it was.
constexpr DWORD kRunInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

class SystemConsole : public ConsoleDevice {
 public:
  // The state to give back is registered before the mode changes, so an end between the two steps
  // can still undo it.
  explicit SystemConsole(const SavedConsole& saved) : saved_(saved) {
    SetEndingConsole(saved_);
    SetConsoleMode(saved_.in, kRunInputMode);
  }
  // Restore comes first because it still works through both handles, which this object owns.
  ~SystemConsole() override {
    Restore();
    CloseHandle(saved_.in);
    CloseHandle(saved_.out);
  }

  // When the console cannot say: the window as last seen.
  ConsoleWindow Window() override {
    ConsoleWindow& w = window_;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(saved_.out, &info)) return w;
    w.left = info.srWindow.Left;
    w.top = info.srWindow.Top;
    // The edges of srWindow are inclusive, hence the + 1: Left 0 and Right 79 give 80 columns.
    w.columns = info.srWindow.Right - info.srWindow.Left + 1;
    w.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    // Counted from 1 within the window, not the buffer: X 12 with Left 10 gives column 3.
    w.cursorColumn = info.dwCursorPosition.X - info.srWindow.Left + 1;
    w.cursorRow = info.dwCursorPosition.Y - info.srWindow.Top + 1;
    return w;
  }

  void WriteCells(COORD at, const CHAR_INFO* cells, int count) override {
    SMALL_RECT area{at.X, at.Y, static_cast<SHORT>(at.X + count - 1), at.Y};
    WriteConsoleOutputW(saved_.out, cells, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &area);
  }

  // The area is also the clip, so rows pushed above its top vanish and those left free at the
  // bottom are filled. With Top 5, Bottom 10 and rows 2, rows 7 to 10 land on 5 to 8, and 9 and 10
  // become blank.
  void ScrollUp(SMALL_RECT area, int rows, WORD attributes) override {
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = attributes;
    const COORD to{area.Left, static_cast<SHORT>(area.Top - rows)};
    ScrollConsoleScreenBufferW(saved_.out, &area, &area, to, &fill);
  }

  void SetCursor(COORD at) override { SetConsoleCursorPosition(saved_.out, at); }

  void ShowCursor(bool visible) override {
    // Starting from the saved cursor keeps its size; only the visibility changes.
    CONSOLE_CURSOR_INFO cursor = saved_.cursor;
    cursor.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(saved_.out, &cursor);
  }

  void Bell() override { WriteText(L"\a"); }

  void WriteText(std::wstring_view text) override {
    DWORD written = 0;
    if (!text.empty()) WriteConsoleW(saved_.out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  // A failed wait counts as input there: the read then fails too.
  bool WaitInput(DWORD milliseconds) override { return WaitForSingleObject(saved_.in, milliseconds) != WAIT_TIMEOUT; }

  // Blocks while the queue is empty; WaitInput is the call with a time limit.
  bool ReadInput(INPUT_RECORD& record) override {
    DWORD read = 0;
    return ReadConsoleInputW(saved_.in, &record, 1, &read) && read == 1;
  }

  WORD StartAttributes() override { return saved_.attributes; }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    // Lasts until the function returns, past ClearEndingConsole; the destructor closes the handles
    // only after that.
    EndingSignalsHeld held;  // the ending handler gives back the same console
    GiveBackConsole(saved_, false);
    ClearEndingConsole();
  }

 private:
  SavedConsole saved_;
  ConsoleWindow window_;
  bool restored_ = false;
};

// Opened by name, the console is reached even when standard input or output is redirected.
HANDLE OpenConsoleFile(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

}  // namespace

void GiveBackConsole(const SavedConsole& saved, bool freshRow) {
  SetConsoleMode(saved.in, saved.inMode);
  SetConsoleMode(saved.out, saved.outMode);
  SetConsoleCursorInfo(saved.out, &saved.cursor);
  SetConsoleTextAttribute(saved.out, saved.attributes);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // Comes last, so the line break goes out under the restored output mode; a cursor at column 0
  // needs none.
  if (freshRow && GetConsoleScreenBufferInfo(saved.out, &info) && info.dwCursorPosition.X > 0) {
    DWORD written = 0;
    WriteConsoleW(saved.out, L"\r\n", 2, &written, nullptr);
  }
}

std::unique_ptr<ConsoleDevice> OpenSystemConsole() {
  SavedConsole saved;
  saved.in = OpenConsoleFile(L"CONIN$");
  saved.out = OpenConsoleFile(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // No console (a service, a detached process): the run has no terminal.
  if (saved.in == INVALID_HANDLE_VALUE || saved.out == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(saved.in, &saved.inMode) || !GetConsoleMode(saved.out, &saved.outMode) ||
      !GetConsoleScreenBufferInfo(saved.out, &info) || !GetConsoleCursorInfo(saved.out, &saved.cursor)) {
    // The chain above stops at its first failure, so either handle may be open here.
    if (saved.in != INVALID_HANDLE_VALUE) CloseHandle(saved.in);
    if (saved.out != INVALID_HANDLE_VALUE) CloseHandle(saved.out);
    return nullptr;
  }
  saved.attributes = info.wAttributes;
  return std::make_unique<SystemConsole>(saved);
}

}  // namespace bausatz::win

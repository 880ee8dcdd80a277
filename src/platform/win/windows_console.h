// The console on the Windows console: the model's rows written as cells,
// each changed row in one write, relative to the window's top; keys from
// the input records.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/win/console_device.h"
#include "platform/win/key_records.h"

namespace bausatz::win {

class WindowsConsole : public Console {
 public:
  explicit WindowsConsole(std::unique_ptr<ConsoleDevice> device);
  ~WindowsConsole() override;

  void Flush() override;
  void Restore() override;
  void Release() override;

  // The cells a row of the model is written as, from column `from` to the
  // window's width: the attributes as the console shows them, a character
  // outside the BMP as U+FFFD, a combining mark joined to its character
  // or left off, a wide character over two cells.
  std::vector<CHAR_INFO> RowCells(int row, int from) const;

 protected:
  int NextKey() override;
  void OnPut(int col, int row, Cell cell) override;
  void OnMark(int col, int row, Cell cell) override;
  void OnClear(int, int row, std::uint8_t) override { Changed(row); }
  void OnScroll() override;
  void OnLineFeed() override {
    if (plain_) text_ += L"\r\n";
  }
  void OnWrap() override {}  // the next cell goes to its row by position
  void OnBell() override { bell_ = true; }
  void OnCursor(bool) override { cursorChanged_ = true; }
  void OnEncoding(Encoding e) override { keys_.SetUtf8(e == Encoding::Utf8); }

 private:
  void Changed(int row);
  WORD Attributes(std::uint8_t attr) const;
  // After a window-size event, or when the window's size changed without
  // one: the model takes the window's size, and the run's rows are written
  // again (only the notice while it is narrower than kMinColumns). True
  // when the window changed.
  bool Resized();
  void ShowNarrowNotice();
  COORD At(int col, int row) const {
    return COORD{static_cast<SHORT>(window_.left + col - 1), static_cast<SHORT>(window_.top + row - 1)};
  }

  std::unique_ptr<ConsoleDevice> device_;
  ConsoleWindow window_;       // as at the start or the last change of size
  WORD startAttributes_;       // what the model's start-up attribute shows as
  std::vector<char> changed_;  // per row of the model
  int scrolled_ = 0;           // rows the window owes a scroll
  bool bell_ = false;
  bool cursorChanged_ = true;
  bool narrow_ = false;        // only the notice is shown, keys wait
  bool resizeKeyDue_ = false;  // the reader gets kScanResize
  bool restored_ = false;
  bool plain_ = false;  // released: text and line ends at the cursor
  std::wstring text_;   // plain text not yet written
  KeyRecords keys_;
};

}  // namespace bausatz::win

// The run's console on the Windows console. The hooks of the model only
// note which rows changed; a flush writes each of them whole from the
// model (one WriteConsoleOutputW a row), then puts the cursor.
#include "platform/win/windows_console.h"

#include <utf8proc.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/signals.h"
#include "platform/win/win_text.h"

namespace bausatz::win {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
// How long a wait for a key lasts before the window's size is looked at
// again: a console may change the window without a size event (conhost
// sends one only when the buffer changes, wine none at all).
constexpr DWORD kSizePollMilliseconds = 100;

// A character with its combining mark as one character of the BMP, or the
// character alone when they do not compose into one.
char32_t Composed(char32_t ch, char32_t mark) {
  if (mark == 0) return ch;
  utf8proc_int32_t pair[2] = {static_cast<utf8proc_int32_t>(ch), static_cast<utf8proc_int32_t>(mark)};
  const utf8proc_ssize_t n = utf8proc_normalize_utf32(pair, 2, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE));
  return n == 1 ? static_cast<char32_t>(pair[0]) : ch;
}

wchar_t CellCharacter(const Cell& cell) {
  const char32_t c = Composed(cell.ch, cell.mark);
  return c > 0xFFFF || (c >= 0xD800 && c < 0xE000) ? kReplacement : static_cast<wchar_t>(c);
}

}  // namespace

WindowsConsole::WindowsConsole(std::unique_ptr<ConsoleDevice> device)
    : Console(25), device_(std::move(device)), startAttributes_(static_cast<WORD>(device_->StartAttributes() & 0xFF)) {
  window_ = device_->Window();
  SetStart(window_.cursorColumn, window_.cursorRow, window_.rows, window_.columns);
  changed_.assign(static_cast<std::size_t>(Rows()), 0);
}

WindowsConsole::~WindowsConsole() { Restore(); }

WORD WindowsConsole::Attributes(std::uint8_t attr) const {
  // The PC's attributes are the console's; the start-up one is the
  // window's own colours, and the highlight their reverse.
  if (attr == StartAttr()) return startAttributes_;
  if (attr == ((StartAttr() & 0x0F) << 4 | (StartAttr() >> 4)))
    return static_cast<WORD>((startAttributes_ & 0x0F) << 4 | (startAttributes_ & 0xF0) >> 4);
  return attr;
}

void WindowsConsole::Changed(int row) {
  if (row >= 1 && row <= static_cast<int>(changed_.size())) changed_[static_cast<std::size_t>(row - 1)] = 1;
}

void WindowsConsole::OnPut(int, int row, Cell cell) {
  if (plain_) {
    text_ += Wide(CellUtf8(cell));
    return;
  }
  Changed(row);
}

void WindowsConsole::OnMark(int, int row, Cell cell) {
  if (plain_) {
    std::string mark;
    AppendUtf8(mark, cell.mark);
    text_ += Wide(mark);
    return;
  }
  Changed(row);
}

void WindowsConsole::OnScroll() {
  if (plain_) return;  // the line end scrolls
  ++scrolled_;
  // The rows written meanwhile moved up with the model.
  changed_.erase(changed_.begin());
  changed_.push_back(1);
}

std::vector<CHAR_INFO> WindowsConsole::RowCells(int row, int from) const {
  const int width = std::max(window_.columns, Columns());
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(std::max(width - from + 1, 0)));
  for (int c = from; c <= width; ++c) {
    CHAR_INFO& out = cells[static_cast<std::size_t>(c - from)];
    // Past the model's width (a window wider than 80 columns): blank.
    const Cell cell = c <= Columns() ? Shown(c, row) : Cell{' ', StartAttr()};
    out.Attributes = Attributes(cell.attr);
    CHAR_INFO* lead = c > from ? &cells[static_cast<std::size_t>(c - from - 1)] : nullptr;
    if (cell.width == 0 && lead != nullptr && lead->Char.UnicodeChar != kReplacement) {
      // The second half of a wide character: the character again, marked.
      lead->Attributes |= COMMON_LVB_LEADING_BYTE;
      out.Char.UnicodeChar = lead->Char.UnicodeChar;
      out.Attributes |= COMMON_LVB_TRAILING_BYTE;
      continue;
    }
    out.Char.UnicodeChar = cell.width == 0 ? L' ' : CellCharacter(cell);
  }
  return cells;
}

void WindowsConsole::Flush() {
  if (plain_) {
    device_->WriteText(text_);
    text_.clear();
    return;
  }
  if (restored_) return;
  EndingSignalsHeld held;  // an ending waits for the write and then finds the console whole
  if (scrolled_ > 0) {
    const SMALL_RECT area{static_cast<SHORT>(window_.left), static_cast<SHORT>(window_.top),
                          static_cast<SHORT>(window_.left + window_.columns - 1),
                          static_cast<SHORT>(window_.top + window_.rows - 1)};
    device_->ScrollUp(area, std::min(scrolled_, window_.rows), startAttributes_);
    scrolled_ = 0;
  }
  if (narrow_) {
    std::fill(changed_.begin(), changed_.end(), 0);
    return;
  }
  for (int r = OwnedTop(); r <= Rows(); ++r) {
    if (!changed_[static_cast<std::size_t>(r - 1)]) continue;
    changed_[static_cast<std::size_t>(r - 1)] = 0;
    const int from = r == OwnedTop() ? OwnedTopColumn() : 1;
    std::vector<CHAR_INFO> cells = RowCells(r, from);
    if (!cells.empty()) device_->WriteCells(At(from, r), cells.data(), static_cast<int>(cells.size()));
  }
  if (bell_) device_->Bell();
  bell_ = false;
  if (cursorChanged_) device_->ShowCursor(CursorVisible());
  cursorChanged_ = false;
  device_->SetCursor(At(std::min(WhereX(), Columns()), WhereY()));
}

void WindowsConsole::Restore() {
  if (restored_) {
    Flush();  // what was written after a release
    return;
  }
  Flush();
  restored_ = true;
  device_->Restore();
}

void WindowsConsole::Release() {
  Restore();
  plain_ = true;
}

bool WindowsConsole::Resized() {
  const ConsoleWindow now = device_->Window();
  if (now.columns == window_.columns && now.rows == window_.rows && now.left == window_.left && now.top == window_.top)
    return false;
  window_ = now;
  scrolled_ = 0;
  if (window_.columns < kMinColumns) {
    narrow_ = true;
    ShowNarrowNotice();
    return true;
  }
  narrow_ = false;
  // The cursor's row stays where the console keeps it; the model's rows
  // move with it.
  Relayout(window_.columns, window_.rows, std::clamp(window_.cursorRow, 1, window_.rows));
  changed_.assign(static_cast<std::size_t>(Rows()), 1);
  cursorChanged_ = true;
  Flush();
  return true;
}

void WindowsConsole::ShowNarrowNotice() {
  const std::string notice = NarrowNotice(window_.columns);
  const int top = std::clamp(OwnedTop(), 1, window_.rows);
  for (int r = top; r <= window_.rows; ++r) {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(window_.columns));
    for (std::size_t c = 0; c < cells.size(); ++c) {
      cells[c].Attributes = startAttributes_;
      const bool inNotice = r == top && c < notice.size();
      cells[c].Char.UnicodeChar =
          inNotice ? static_cast<wchar_t>(Cp437CodePoint(static_cast<unsigned char>(notice[c]))) : L' ';
    }
    device_->WriteCells(At(1, r), cells.data(), static_cast<int>(cells.size()));
  }
  device_->SetCursor(At(std::min(static_cast<int>(notice.size()) + 1, window_.columns), top));
}

int WindowsConsole::NextKey() {
  for (;;) {
    if (resizeKeyDue_ && !narrow_) {
      resizeKeyDue_ = false;
      return kExtendedKey | kScanResize;
    }
    // While only the notice is shown, keys wait: they act on the screen
    // written again once the window is wide enough.
    if (keys_.HasKey() && !narrow_) return keys_.TakeKey();
    // Only the size counts: a window scrolled in its buffer (the user
    // reading what stands above) is left as it is.
    const ConsoleWindow now = device_->Window();
    if ((now.columns != window_.columns || now.rows != window_.rows) && Resized()) {
      resizeKeyDue_ = !narrow_;
      continue;
    }
    if (!device_->WaitInput(kSizePollMilliseconds)) continue;
    INPUT_RECORD record{};
    if (!device_->ReadInput(record)) throw TerminalGone{};
    if (record.EventType == KEY_EVENT) {
      keys_.Feed(record.Event.KeyEvent);
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && Resized()) {
      resizeKeyDue_ = !narrow_;
    }
  }
}

}  // namespace bausatz::win

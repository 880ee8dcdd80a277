#include "platform/console.h"

#include "platform/cp437.h"

namespace bausatz {

Console::Console(int rows) : rows_(rows < 1 ? 25 : rows), cells_(static_cast<std::size_t>(rows_) * kScreenColumns) {}

void Console::SetStart(int col, int row, int rows) {
  rows_ = rows < 1 ? 25 : rows;
  cells_.assign(static_cast<std::size_t>(rows_) * kScreenColumns, Cell{});
  col_ = col < 1 ? 1 : col > kScreenColumns ? kScreenColumns : col;
  row_ = row < 1 ? 1 : row > rows_ ? rows_ : row;
}

void Console::NewLine() {
  OnLineFeed();
  if (row_ < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + kScreenColumns);
  cells_.resize(static_cast<std::size_t>(rows_) * kScreenColumns, Cell{' ', attr_});
  OnScroll();
}

void Console::Put(unsigned char c) {
  if (col_ > kScreenColumns) {
    col_ = 1;
    NewLine();
  }
  Cell cell{c, attr_};
  cells_[Index(col_, row_)] = cell;
  OnPut(col_, row_, cell);
  ++col_;
  if (col_ > kScreenColumns) {
    col_ = 1;
    NewLine();
  }
}

void Console::Write(std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\r': col_ = 1; break;
      case '\n':
        if (col_ > kScreenColumns) col_ = 1;
        NewLine();
        break;
      case '\b':
        if (col_ > 1) --col_;
        break;
      case '\a': OnBell(); break;
      default: Put(c);
    }
  }
}

void Console::PutCell(unsigned char c) {
  if (col_ <= kScreenColumns) {
    Cell cell{c, attr_};
    cells_[Index(col_, row_)] = cell;
    OnPut(col_, row_, cell);
  }
  ++col_;
}

void Console::GotoXY(int col, int row) {
  col_ = col < 1 ? 1 : col > kScreenColumns ? kScreenColumns : col;
  row_ = row < 1 ? 1 : row > rows_ ? rows_ : row;
}

void Console::ClearEol() {
  if (col_ > kScreenColumns) return;
  for (int c = col_; c <= kScreenColumns; ++c) cells_[Index(c, row_)] = Cell{' ', attr_};
  OnClear(col_, row_, attr_);
}

void Console::ShowCursor(bool visible) {
  cursorVisible_ = visible;
  OnCursor(visible);
}

int Console::ReadKey() {
  if (pendingScan_ >= 0) {
    int scan = pendingScan_;
    pendingScan_ = -1;
    return scan;
  }
  Flush();
  int key = NextKey();
  if (key & kExtendedKey) {
    pendingScan_ = key & 0xFF;
    return 0;
  }
  return key & 0xFF;
}

std::string Console::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= kScreenColumns; ++c) s.push_back(static_cast<char>(At(c, row).ch));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void MemoryConsole::PushKeys(std::string_view cp437) {
  for (char c : cp437) keys_.push_back(static_cast<unsigned char>(c));
}

int MemoryConsole::NextKey() {
  if (keys_.empty()) {
    if (hangUpAtEnd_) throw TerminalGone{};
    exhausted_ = true;
    return kKeyEsc;
  }
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

void MemoryConsole::OnPut(int, int, Cell cell) { transcript_.append(Cp437Glyph(cell.ch)); }

std::string MemoryConsole::RowUtf8(int row) const {
  std::string s = Cp437ToUtf8Glyphs(RowText(row));
  return s;
}

std::string MemoryConsole::ScreenUtf8() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= Rows(); ++r) rows.push_back(RowUtf8(r));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i) out += '\n';
    out += rows[i];
  }
  return out;
}

}  // namespace bausatz

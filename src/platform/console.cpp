/*
 * Keeps a model of the text screen as a grid of cells and passes visible changes on through hooks
 * such as OnPut, OnClear and OnScroll. Write splits text into characters and wraps words, Put and
 * PutMark place the characters, and SetCell stores a cell and shows it. A row is stored at the
 * full width of kScreenColumns even when the screen, cols_ wide, is narrower; Shown turns a stored
 * cell into what the screen displays. Columns and rows count from 1. MemoryConsole runs the same
 * model on scripted keys and collects the output as text.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/cp437.h"

namespace bausatz {
namespace {

// Stands in for bytes that do not decode and for code points from 0x80 to 0x9F.
constexpr char32_t kReplacementGlyph = 0xFFFD;

// A width of 0 or less counts as the full layout, and a wider screen is used only up to it: with
// 80 layout columns, 132 gives 80 and 60 stays 60.
int WidthOf(int columns) { return columns <= 0 ? kScreenColumns : std::min(columns, kScreenColumns); }

}  // namespace

// The second half of a wide character has width 0 and yields nothing, so the character appears
// once in the text.
std::string CellUtf8(const Cell& cell) {
  std::string out;
  if (cell.width == 0) return out;
  AppendUtf8(out, cell.ch);
  if (cell.mark != 0) AppendUtf8(out, cell.mark);
  return out;
}

Console::Console(int rows, int columns)
    : rows_(rows < 1 ? 25 : rows),
      cols_(WidthOf(columns)),
      cells_(static_cast<std::size_t>(rows_) * kScreenColumns),
      used_(static_cast<std::size_t>(rows_), 0),
      edge_(static_cast<std::size_t>(rows_), RowEdge::Plain) {}

// Drops the old contents and takes the cursor's place as the start of the area the run owns; Own
// later extends that area upward or to the left.
void Console::SetStart(int col, int row, int rows, int columns) {
  rows_ = rows < 1 ? 25 : rows;
  cols_ = WidthOf(columns);
  cells_.assign(static_cast<std::size_t>(rows_) * kScreenColumns, Cell{});
  used_.assign(static_cast<std::size_t>(rows_), 0);
  edge_.assign(static_cast<std::size_t>(rows_), RowEdge::Plain);
  col_ = col < 1 ? 1 : col > cols_ ? cols_ : col;
  row_ = row < 1 ? 1 : row > rows_ ? rows_ : row;
  ownedTop_ = row_;
  ownedTopCol_ = col_;
}

// Moves down one row and keeps the column, so callers that want the row's start set col_
// themselves.
void Console::NewLine(bool wrapped) {
  if (wrapped)
    OnWrap();
  else
    OnLineFeed();
  // Counted on the bottom row too, where row_ stays put, so the difference of two marks gives the
  // rows advanced even across scrolling.
  ++lineMark_;
  if (row_ < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin(), cells_.begin() + kScreenColumns);
  cells_.resize(static_cast<std::size_t>(rows_) * kScreenColumns, Cell{' ', attr_});
  used_.erase(used_.begin());
  used_.push_back(0);
  edge_.erase(edge_.begin());
  edge_.push_back(RowEdge::Plain);
  // The owned area moves up with the text.
  if (ownedTop_ > 1) {
    --ownedTop_;
  } else {
    ownedTopCol_ = 1;  // the row the run began on has left the screen
  }
  OnScroll();
}

void Console::Own(int col, int row) {
  if (row < ownedTop_ || (row == ownedTop_ && col < ownedTopCol_)) {
    ownedTop_ = row;
    ownedTopCol_ = col;
  }
}

// On an overflowing row the last visible column shows "»" in place of its stored cell. On a
// 60-column screen that is column 60, and a wide character starting in column 59 becomes a blank
// because its second half would lie under the mark.
Cell Console::Shown(int col, int row) const {
  const Cell& cell = At(col, row);
  if (!Overflows(row) || col < cols_ - 1) return cell;
  if (col == cols_) return Cell{Cp437CodePoint(0xAF), startAttr_};       // "»"
  if (col == cols_ - 1 && cell.width == 2) return Cell{' ', cell.attr};  // its second half gave way to "»"
  return cell;
}

// Redraws the edge only when the row began or ceased to overflow; before is the state the caller
// read ahead of its change.
void Console::ShowEdge(int row, bool before) {
  if (before == Overflows(row)) return;
  if (cols_ > 1 && At(cols_ - 1, row).width == 2) OnPut(cols_ - 1, row, Shown(cols_ - 1, row));
  OnPut(cols_, row, Shown(cols_, row));
}

// Sets one cell; a wide character partly overwritten loses its other half.
// Only what lies within the screen's width is shown.
void Console::SetCell(int col, int row, Cell cell) {
  Own(col, row);
  // Read before used_ grows, since this very cell may make the row overflow.
  const bool before = Overflows(row);
  int& used = used_[static_cast<std::size_t>(row - 1)];
  used = std::max(used, col + (cell.width == 2 ? 1 : 0));
  auto show = [&](int c) {
    if (c > cols_ || (c == cols_ && before && Overflows(row))) return;  // past the screen, or "»" stands there
    OnPut(c, row, Shown(c, row));
  };
  Cell& old = cells_[Index(col, row)];
  // The cell was the second half of a wide character, so the first half to its left becomes a
  // blank.
  if (old.width == 0 && col > 1 && cell.width != 0) {
    cells_[Index(col - 1, row)] = Cell{' ', cells_[Index(col - 1, row)].attr};
    show(col - 1);
  }
  // Must be read before the assignment, because old refers to the cell being replaced.
  bool wasWide = old.width == 2;
  old = cell;
  show(col);
  if (wasWide && cell.width != 2 && col < kScreenColumns && cells_[Index(col + 1, row)].width == 0) {
    cells_[Index(col + 1, row)] = Cell{' ', cell.attr};
    show(col + 1);
  }
  ShowEdge(row, before);
}

void Console::Put(char32_t glyph, int width) {
  if (noWrap_) {
    // Columns beyond the screen but within the layout are still stored, so that a wider screen can
    // show them later. A wide character at column 80 of 80 would need column 81 and is dropped.
    if (col_ + width - 1 > kScreenColumns) return;  // past the layout
    SetCell(col_, row_, Cell{glyph, attr_, static_cast<std::uint8_t>(width), 0});
    ++col_;
    if (width == 2) cells_[Index(col_++, row_)] = Cell{' ', attr_, 0, 0};
    return;
  }
  // The cursor can stand past the screen after WriteRow or PutCell.
  if (col_ > cols_) {
    col_ = 1;
    NewLine(true);
  }
  if (width == 2 && col_ == cols_) Put(' ', 1);  // the wide character goes on the next row
  if (col_ == 1 && edge_[static_cast<std::size_t>(row_ - 1)] != RowEdge::Plain) {
    // Text written from the row's start makes it a plain row, whatever a
    // block row cleared from its column left of its edge.
    const bool before = Overflows(row_);
    edge_[static_cast<std::size_t>(row_ - 1)] = RowEdge::Plain;
    ShowEdge(row_, before);
  }
  SetCell(col_, row_, Cell{glyph, attr_, static_cast<std::uint8_t>(width), 0});
  ++col_;
  if (width == 2) {
    cells_[Index(col_, row_)] = Cell{' ', attr_, 0, 0};
    ++col_;
  }
  // A full row is left at once, so a line end right after its last character moves down a second
  // row.
  if (col_ > cols_) {
    col_ = 1;
    NewLine(true);
  }
}

// A combining mark joins the character before the cursor on this row.
void Console::PutMark(char32_t mark) {
  // The mark's carrier is left of the cursor; for a wide character it is the first half, one
  // further left. At the row's start a blank is written to carry it.
  int col = col_ - 1;
  if (col > cols_) col = cols_;
  if (col >= 1 && cells_[Index(col, row_)].width == 0 && col > 1) --col;
  if (col < 1) {
    Put(' ', 1);
    col = col_ - 1 < 1 ? 1 : col_ - 1;
  }
  Cell cell = cells_[Index(col, row_)];
  if (cell.mark != 0) return;  // one mark per cell is shown
  cell.mark = mark;
  cells_[Index(col, row_)] = cell;
  // Nothing is sent when the screen shows "»" or a blank in place of the stored character.
  if (col <= cols_ && Shown(col, row_).ch == cell.ch) OnMark(col, row_, cell);
}

// The columns of the word that starts at `from`: up to the next blank or
// control character.
int Console::WordWidth(std::string_view text, std::size_t from) const {
  int width = 0;
  for (std::size_t i = from; i < text.size();) {
    TextChar c = CharAt(encoding_, text, i);
    i += c.length;
    if (c.cp <= ' ' || c.cp == 0x7F) break;
    width += encoding_ == Encoding::Cp437 || c.cp < 0xA0 || c.cp == kInvalidByte ? 1 : CodePointWidth(c.cp);
  }
  return width;
}

void Console::Write(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    TextChar c = CharAt(encoding_, text, i);
    i += c.length;
    // A word that does not fit in the rest of the row, but in a row of its
    // own, goes on the next row; a longer one is cut where the row ends.
    if (!noWrap_ && c.cp > ' ' && c.cp != 0x7F && col_ > 1 && col_ <= cols_ && At(col_ - 1, row_).ch == ' ') {
      const int width = WordWidth(text, at);
      // With 80 columns and the cursor at 76, a word of 5 ends at column 80 and stays, while one
      // of 6 would end at 81 and moves down. Only the part of the word within this text is
      // measured.
      if (col_ + width - 1 > cols_ && width <= cols_) {
        col_ = 1;
        NewLine(true);
      }
    }
    switch (c.cp) {
      case '\r':
        col_ = 1;
        // Records the mark of the row on which the current line starts; wrapping leaves it alone,
        // so a line that takes several rows can be told from it.
        lineStartMark_ = lineMark_;
        continue;
      case '\n':
        // A row written by WriteRow can leave the cursor past a narrow screen; otherwise a line
        // feed keeps the column.
        if (col_ > cols_) col_ = 1;
        NewLine();
        lineStartMark_ = lineMark_;
        continue;
      case '\b':
        // Moves the cursor only; the character stays, and the row's start is not crossed.
        if (col_ > 1) --col_;
        continue;
      case '\a': OnBell(); continue;
      default: break;
    }
    if (encoding_ == Encoding::Cp437 || c.cp < 0x80) {
      Put(Cp437CodePoint(static_cast<unsigned char>(c.cp)), 1);
    } else if (c.cp == kInvalidByte || c.cp < 0xA0) {
      Put(kReplacementGlyph, 1);  // no C1 control reaches the terminal
    } else {
      int width = CodePointWidth(c.cp);
      if (width == 0)
        PutMark(c.cp);
      else
        Put(c.cp, width);
    }
  }
}

// Writes a row without wrapping, cut at the layout's width rather than the screen's. The edge kind
// is set before the text so that the overflow test already applies while the cells go in. With 80
// columns, a text of 79 from column 1 leaves column 80 for the "»" that edgeMark asks for.
void Console::WriteRow(std::string_view text, int column, bool edgeMark, RowEdge edge) {
  col_ = std::clamp(column, 1, kScreenColumns);
  const bool before = Overflows(row_);
  edge_[static_cast<std::size_t>(row_ - 1)] = edge;
  ShowEdge(row_, before);
  noWrap_ = true;
  Write(text);
  noWrap_ = false;
  if (edgeMark && col_ <= kScreenColumns) {
    SetCell(col_, row_, Cell{Cp437CodePoint(0xAF), startAttr_});
    ++col_;
  }
}

// Unlike Put, wraps only before the next cell, so the last column of the bottom row can be filled
// without scrolling.
void Console::PutCell(unsigned char c) {
  if (col_ > cols_) {
    col_ = 1;
    NewLine(true);
  }
  SetCell(col_, row_, Cell{Cp437CodePoint(c), attr_, 1, 0});
  ++col_;
}

void Console::GotoXY(int col, int row) {
  int to = row < 1 ? 1 : row > rows_ ? rows_ : row;
  // The mark follows the cursor, so going from row 10 to row 7 lowers it by 3.
  lineMark_ += to - row_;
  lineStartMark_ = lineMark_;
  col_ = col < 1 ? 1 : col > cols_ ? cols_ : col;
  row_ = to;
}

void Console::ClearEol() { ClearRowFrom(col_, row_); }

void Console::ClearRowFrom(int col, int row) {
  if (col > kScreenColumns) return;
  if (col <= cols_) Own(col, row);
  const bool before = Overflows(row);
  int& used = used_[static_cast<std::size_t>(row - 1)];
  if (col > 1 && cells_[Index(col, row)].width == 0) {
    cells_[Index(col - 1, row)] = Cell{' ', cells_[Index(col - 1, row)].attr};
    if (col - 1 <= cols_) OnPut(col - 1, row, Shown(col - 1, row));
  }
  // Clears to the layout's end, not just the screen's, or hidden text would reappear on a wider
  // screen.
  for (int c = col; c <= kScreenColumns; ++c) cells_[Index(c, row)] = Cell{' ', attr_};
  used = std::min(used, col - 1);
  if (col == 1) edge_[static_cast<std::size_t>(row - 1)] = RowEdge::Plain;
  if (col <= cols_) OnClear(col, row, attr_);
  ShowEdge(row, before);
}

void Console::ShowCursor(bool visible) {
  cursorVisible_ = visible;
  OnCursor(visible);
}

// Moves the stored rows so that the cursor's row lands on cursorRow, and drops those that fall
// outside. With the cursor on row 25 and cursorRow 20, everything moves up 5 and rows 1 to 5 are
// lost. All layout columns are copied, so text hidden by a narrow screen survives. lineMark_ needs
// no change, as the cursor stays on the same text.
void Console::Relayout(int columns, int rows, int cursorRow) {
  int newRows = rows < 1 ? rows_ : rows;
  int newCols = WidthOf(columns);
  int to = cursorRow < 1 ? 1 : cursorRow > newRows ? newRows : cursorRow;
  int shift = to - row_;
  std::vector<Cell> cells(static_cast<std::size_t>(newRows) * kScreenColumns);
  std::vector<int> used(static_cast<std::size_t>(newRows), 0);
  std::vector<RowEdge> edge(static_cast<std::size_t>(newRows), RowEdge::Plain);
  for (int r = 1; r <= rows_; ++r) {
    int nr = r + shift;
    if (nr < 1 || nr > newRows) continue;
    auto from = cells_.begin() + (r - 1) * kScreenColumns;
    auto into = cells.begin() + (nr - 1) * kScreenColumns;
    std::copy(from, from + kScreenColumns, into);
    used[static_cast<std::size_t>(nr - 1)] = used_[static_cast<std::size_t>(r - 1)];
    edge[static_cast<std::size_t>(nr - 1)] = edge_[static_cast<std::size_t>(r - 1)];
  }
  cells_.swap(cells);
  used_.swap(used);
  edge_.swap(edge);
  if (ownedTop_ + shift < 1) ownedTopCol_ = 1;
  ownedTop_ = std::clamp(ownedTop_ + shift, 1, newRows);
  rows_ = newRows;
  cols_ = newCols;
  row_ = to;
  col_ = std::min(col_, cols_);
}

// An extended key takes two calls: the first returns 0, the next its scan code without waiting. A
// key flagged kUnicodeKey comes back whole, flag included.
int Console::ReadKey() {
  if (pendingScan_ >= 0) {
    int scan = pendingScan_;
    pendingScan_ = -1;
    return scan;
  }
  Flush();
  int key = NextKey();
  if (key & kUnicodeKey) return key;
  if (key & kExtendedKey) {
    pendingScan_ = key & 0xFF;
    return 0;
  }
  return key & 0xFF;
}

// Takes the longest form that fits: the full notice, the short one, or the short one cut to the
// room.
std::string Console::NarrowNotice(int columns) const {
  const auto room = static_cast<std::size_t>(std::max(columns, 0));
  if (narrowNotice_.size() <= room) return narrowNotice_;
  if (narrowShort_.size() <= room) return narrowShort_;
  return narrowShort_.substr(0, room);
}

std::string Console::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= cols_; ++c) {
    const Cell cell = Shown(c, row);
    if (cell.width == 0) continue;
    int code = UnicodeToCp437(cell.ch);
    // A character without a CP437 counterpart becomes "?"; a wide one gives a single character for
    // its two columns.
    s.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void MemoryConsole::PushKeys(std::string_view cp437) {
  for (char c : cp437) keys_.push_back(Scripted{static_cast<unsigned char>(c), 0, 0});
}

void MemoryConsole::PushUtf8Keys(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    TextChar c = CharAt(Encoding::Utf8, utf8, i);
    i += c.length;
    keys_.push_back(Scripted{c.cp < 0x80 ? static_cast<int>(c.cp) : kUnicodeKey | static_cast<int>(c.cp), 0, 0});
  }
}

int MemoryConsole::NextKey() {
  // Taken before the key is delivered, so it holds the screen as it stood when the key was asked
  // for.
  if (recording_) screens_.push_back(ScreenUtf8());
  if (keys_.empty()) {
    // Once the script runs out, the terminal is either reported gone or answers Esc on every
    // further call.
    if (hangUpAtEnd_) throw TerminalGone{};
    exhausted_ = true;
    return kKeyEsc;
  }
  Scripted k = keys_.front();
  keys_.pop_front();
  // The model takes its new size before the caller sees the resize key.
  if (k.key == (kExtendedKey | kScanResize)) Relayout(k.columns, k.rows, std::min(WhereY(), k.rows));
  return k.key;
}

// Positions are ignored, so redrawn cells appear in the transcript again, in the order they were
// sent.
void MemoryConsole::OnPut(int, int, Cell cell) { transcript_.append(CellUtf8(cell)); }

std::string MemoryConsole::RowUtf8(int row) const {
  std::string s;
  for (int c = 1; c <= Columns(); ++c) s += CellUtf8(Shown(c, row));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Empty rows at the bottom are dropped, while those between filled rows remain as empty lines.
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

// The terminal console after a resize or a stop: the size and the cursor
// learnt again, and the part of the screen the run owns drawn again from
// the model, ending where the cursor belongs. What stood on the terminal
// before the run is left alone.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/posix/screen_signals.h"
#include "platform/posix/signal_state.h"
#include "platform/posix/terminal_console.h"

namespace bausatz {

bool TerminalConsole::ActOnScreenEvents() {
  ScreenEvents events = TakeScreenEvents();
  if (!events.resized && !events.continued) return false;
  // Also after a stop that was not ours (SIGSTOP): the shell may have put
  // the terminal back into its own mode.
  if (events.continued) tcsetattr(fd_, TCSADRAIN, &g_signalState.terminal.raw);
  Repaint(events.continued);
  return !narrow_;
}

void TerminalConsole::PaintedRowsAbove(int oldColumns, int newColumns, int& above, int& below) const {
  // A terminal that wraps its lines anew (most do) splits every row wider
  // than the new width into several; one that cuts them keeps one each.
  // The rows are counted as the first kind shows them: on the second kind
  // that many rows more above are cleared.
  const bool rewraps = newColumns < oldColumns;
  auto rowsOf = [&](int used) { return rewraps && used > newColumns ? (used + newColumns - 1) / newColumns : 1; };
  above = below = 0;
  if (narrow_) {  // the notice alone, the cursor behind it
    if (rewraps && noticeColumns_ > newColumns) below = noticeColumns_ / newColumns;
    return;
  }
  const int cursorCol = std::min(WhereX(), Columns());
  // A row wider than the screen was painted cut at its width.
  auto painted = [&](int row) { return RowShown(row); };
  for (int r = OwnedTop(); r < WhereY(); ++r) above += rowsOf(painted(r));
  int used = painted(WhereY());
  if (rewraps && used > newColumns) below = (std::min(used + 1, cursorCol) - 1) / newColumns;
}

void TerminalConsole::Repaint(bool afresh) {
  out_.clear();
  termCol_ = termRow_ = 0;
  sgrAttr_ = -1;
  const int paintedColumns = termColumns_ > 0 ? termColumns_ : kScreenColumns;
  int rows = Rows(), columns = termColumns_;
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
    if (ws.ws_row > 0) rows = ws.ws_row;
    columns = ws.ws_col;
  }
  const int newColumns = columns > 0 ? columns : kScreenColumns;
  int col = std::min(WhereX(), Columns()), row = WhereY();
  QueryCursor(col, row);  // without a report the cursor is taken to have stayed
  row = std::clamp(row, 1, rows);
  // The model's rows from its top to the cursor's row, and those below it
  // that hold something.
  const int lead = std::max(0, WhereY() - OwnedTop());
  int trail = 0;
  for (int r = WhereY() + 1; r <= Rows(); ++r)
    if (RowUsed(r) > 0) trail = r - WhereY();
  int top = row;  // the first row of the terminal to draw on
  if (afresh) {
    // A fresh copy below whatever the terminal shows now.
    if (col > 1) {
      out_ += "\r\n";
      row = std::min(row + 1, rows);
      top = row;
    }
    int overflow = std::min(top + lead + trail - rows, top - 1);
    if (overflow > 0) {
      out_ += "\x1b[" + std::to_string(rows) + ";1H" + std::string(static_cast<std::size_t>(overflow), '\n');
      top -= overflow;
    }
  } else {
    int above = 0, below = 0;
    PaintedRowsAbove(paintedColumns, newColumns, above, below);
    top = row - below - above;
  }
  termColumns_ = columns;
  const int clearTop = std::max(top, 1);
  if (newColumns < kMinColumns) {
    narrow_ = true;
    ShowNarrowNotice(clearTop, newColumns);
  } else {
    narrow_ = false;
    Relayout(columns, rows, std::clamp(clearTop + lead, 1, rows));
    PaintModel(clearTop);
    out_ += CursorVisible() ? "\x1b[?25h" : "\x1b[?25l";
    MoveTo(std::min(WhereX(), Columns()), WhereY());
  }
  WriteOut();
  UpdateStopBytes();
}

void TerminalConsole::PaintModel(int top) {
  MoveTo(top == OwnedTop() ? OwnedTopColumn() : 1, top);
  out_ += "\x1b[0m\x1b[J";
  sgrAttr_ = kDefaultAttr;
  for (int r = OwnedTop(); r <= Rows(); ++r) {
    int from = r == OwnedTop() ? OwnedTopColumn() : 1;
    int used = RowShown(r);
    for (int c = from; c <= used; ++c) OnPut(c, r, Shown(c, r));
    if (used < Columns() && At(used + 1, r).attr != kDefaultAttr) OnClear(used + 1, r, At(used + 1, r).attr);
  }
}

void TerminalConsole::ShowNarrowNotice(int top, int columns) {
  const std::string notice = NarrowNotice(columns);
  std::size_t shown = notice.size();
  MoveTo(1, top);
  out_ += "\x1b[0m\x1b[J";
  sgrAttr_ = kDefaultAttr;
  for (std::size_t i = 0; i < shown; ++i) out_.append(Cp437Glyph(static_cast<unsigned char>(notice[i])));
  noticeColumns_ = static_cast<int>(shown);
  noticeRow_ = top;
  termCol_ = termRow_ = 0;
}

}  // namespace bausatz

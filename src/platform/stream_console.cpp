// The console of a run without a terminal: each line of the screen goes
// out whole, its trailing blanks cut, through the twin's Flush.
#include "platform/terminal.h"
#include "platform/utf8.h"

namespace bausatz {

StreamConsole::StreamConsole() : Console(25) { SetStart(1, 25, 25); }

StreamConsole::~StreamConsole() { Flush(); }

void StreamConsole::OnPut(int, int, Cell cell) { line_.append(CellUtf8(cell)); }

void StreamConsole::OnMark(int, int, Cell cell) { AppendUtf8(line_, cell.mark); }

void StreamConsole::OnLineFeed() {
  while (!line_.empty() && line_.back() == ' ') line_.pop_back();
  line_ += '\n';
  Flush();
}

}  // namespace bausatz

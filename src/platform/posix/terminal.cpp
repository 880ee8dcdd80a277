/*
 * Turns the changes of the console model into escape sequences and the terminal's bytes into keys.
 * The On... hooks only append to out_, which Flush sends; the remembered cursor and attribute save
 * sequences that would change nothing, and 0 or -1 there forces a new one. Input goes through
 * ReadByte into the decoder, from which NextKey takes keys. Settings are saved for the signal path
 * before raw mode starts, and Restore gives them back; after Release only plain text is written.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/posix/screen_signals.h"
#include "platform/posix/signal_state.h"
#include "platform/posix/terminal_console.h"

namespace bausatz {
namespace {

constexpr int kEscTimeoutMs = 50;
// Counted anew for each byte of the report, not for the whole of it.
constexpr int kReportTimeoutMs = 300;

void WriteAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// ANSI colour numbers of the PC colours 0..7 (blue and red swap places).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::unique_ptr<Console> OpenTerminalConsole() { return TerminalConsole::Open(); }

std::unique_ptr<TerminalConsole> TerminalConsole::Open() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    close(fd);
    return nullptr;
  }
  // Must come before the constructor, which reads the saved settings from there and then changes
  // the terminal.
  SetSignalTerminal(fd, saved);
  return std::unique_ptr<TerminalConsole>(new TerminalConsole(fd));
}

TerminalConsole::TerminalConsole(int fd) : Console(25), fd_(fd) {
  termios raw = g_signalState.terminal.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // Without ISIG, Ctrl-C arrives as a byte and raises no signal; without ICANON, bytes arrive
  // before a line is complete.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // A read takes whatever is there from one byte up; time limits come from poll in ReadByte.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSAFLUSH, &raw);
  // Needs raw mode: otherwise the terminal's report would be echoed and held back until a line
  // end.
  QueryStart();
  // Autowrap off, so that a character in the last column does not move the terminal on to the next
  // row.
  out_ += "\x1b[?7l";
  Flush();
  InstallScreenSignals(raw);
}

TerminalConsole::~TerminalConsole() {
  Restore();
  ClearSignalTerminal();
  close(fd_);
}

bool TerminalConsole::QueryCursor(int& col, int& row) {
  WriteAll(fd_, "\x1b[6n");
  std::string reply;
  unsigned char b = 0;
  while (ReadByte(kReportTimeoutMs, b) == Got::Byte) {
    reply.push_back(static_cast<char>(b));
    if (b == 'R') break;
    if (reply.size() > 32) break;
  }
  // The last ESC [ starts the report, as keys typed earlier may contain one too. For "a" followed
  // by ESC [12;40R, the "a" goes to the decoder, row becomes 12 and col 40.
  auto esc = reply.rfind("\x1b[");
  if (esc == std::string::npos || reply.back() != 'R') {
    for (char c : reply) decoder_.Feed(static_cast<unsigned char>(c));
    return false;
  }
  for (std::size_t i = 0; i < esc; ++i) decoder_.Feed(static_cast<unsigned char>(reply[i]));
  int r = 0, c = 0;
  if (std::sscanf(reply.c_str() + esc, "\x1b[%d;%dR", &r, &c) != 2) return false;
  row = r;
  col = c;
  return true;
}

void TerminalConsole::QueryStart() {
  int rows = 25;
  winsize ws{};
  termColumns_ = 0;
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
    if (ws.ws_row > 0) rows = ws.ws_row;
    termColumns_ = ws.ws_col;
  }
  // Without a report the cursor is taken to be at the start of the last row.
  int row = rows, col = 1;
  QueryCursor(col, row);
  SetStart(col, row, rows, termColumns_);
  termCol_ = col;
  termRow_ = row;
}

TerminalConsole::Got TerminalConsole::ReadByte(int timeoutMs, unsigned char& byte, bool events) {
  // poll skips an entry whose descriptor is -1, so without events only the terminal is watched.
  pollfd p[2] = {{fd_, POLLIN, 0}, {events ? ScreenEventFd() : -1, POLLIN, 0}};
  for (;;) {
    int r = poll(p, 2, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return Got::Nothing;
    // Looked at before the terminal: a byte that came as well stays unread for the next call.
    if (p[1].revents & POLLIN) return Got::Event;
    ssize_t n = read(fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? Got::Byte : Got::Nothing;
  }
}

void TerminalConsole::MoveTo(int col, int row) {
  if (col == termCol_ && row == termRow_) return;
  out_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  termCol_ = col;
  termRow_ = row;
}

void TerminalConsole::Sgr(std::uint8_t attr) {
  if (attr == sgrAttr_) return;
  sgrAttr_ = attr;
  if (attr == kDefaultAttr) {
    out_ += "\x1b[0m";
    return;
  }
  if (attr == 0x70) {
    out_ += "\x1b[0;7m";
    return;
  }
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  // Each sequence starts with a reset, so nothing of the previous attribute remains. Attribute
  // 0x1E has foreground 14 and background 1: 90 + kAnsi[6] is 93, 40 + kAnsi[1] is 44, which gives
  // "0;93;44". The top bit is dropped.
  out_ += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" + std::to_string(40 + kAnsi[bg]) + "m";
}

void TerminalConsole::OnPut(int col, int row, Cell cell) {
  if (plain_) {
    out_.append(CellUtf8(cell));
    return;
  }
  MoveTo(col, row);
  Sgr(cell.attr);
  if (cell.width == 0) return;  // the second half of a wide character is drawn with the first
  out_.append(CellUtf8(cell));
  int next = col + cell.width;
  // With the edge at 80, a narrow character at 79 leaves the cursor at 80; one at 80, or a wide
  // one at 79, gives 81 and so 0, and the next MoveTo writes a position.
  termCol_ = next <= TerminalEdge() ? next : 0;  // at the terminal's edge its column is unsure
}

void TerminalConsole::OnMark(int col, int row, Cell cell) {
  // The terminal joins a combining mark to the character before its cursor.
  if (plain_) {
    AppendUtf8(out_, cell.mark);
    return;
  }
  if (col + cell.width > TerminalEdge()) return;
  MoveTo(col + cell.width, row);
  AppendUtf8(out_, cell.mark);
}

void TerminalConsole::OnClear(int col, int row, std::uint8_t attr) {
  if (plain_) return;
  MoveTo(col, row);
  // Set before the erase, because terminals commonly fill the erased cells with the current
  // background.
  Sgr(attr);
  out_ += "\x1b[K";
}

void TerminalConsole::OnScroll() {
  if (plain_) return;  // the line feed scrolls
  // A line feed scrolls only from the last row. With output processing off it keeps the column, so
  // the remembered position still holds.
  MoveTo(1, Rows());
  out_ += "\n";
}

void TerminalConsole::OnLineFeed() {
  if (plain_) out_ += "\r\n";
}

void TerminalConsole::Flush() {
  if (plain_) {
    WriteOut();
    return;
  }
  // What was drawn since a resize or a stop is in the model: the repaint
  // shows it at the right place.
  if (!restored_ && ActOnScreenEvents()) resizeKeyDue_ = true;
  // The model's column can lie beyond the last one, where the terminal has no place for its
  // cursor.
  MoveTo(WhereX() > Columns() ? Columns() : WhereX(), WhereY());
  WriteOut();
  UpdateStopBytes();
}

void TerminalConsole::UpdateStopBytes() {
  if (restored_) return;
  auto at = [](int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; };
  const int top = narrow_ ? noticeRow_ : OwnedTop();
  const int col = narrow_ ? 1 : OwnedTopColumn();
  // Erased from where the run began; the shell goes on there, on a line
  // of its own.
  std::string stop = at(top, col) + "\x1b[0m\x1b[J\x1b[?7h\x1b[?25h";
  if (col > 1) stop += "\r\n";
  const int row = termRow_ > 0 ? termRow_ : WhereY();
  const int cursorCol = termCol_ > 0 ? termCol_ : std::min(WhereX(), Columns());
  SetStopBytes(stop, at(row, cursorCol) + "\x1b[?7l");
}

void TerminalConsole::WriteOut() {
  WriteAll(fd_, out_);
  out_.clear();
}

void TerminalConsole::Restore() {
  if (restored_) {
    Flush();  // what was written after a release
    return;
  }
  // Set before the Flush below, which then neither repaints nor prepares new stop bytes.
  restored_ = true;
  RemoveScreenSignals();
  Flush();
  WriteAll(fd_, std::string(kTerminalRestoreLine, kTerminalRestoreLength));
  // TCSAFLUSH also discards unread input, so keys meant for the run do not reach the shell.
  tcsetattr(fd_, TCSAFLUSH, &g_signalState.terminal.saved);
}

void TerminalConsole::Release() {
  Restore();
  // Only after Restore, whose Flush still has to place the cursor by position.
  plain_ = true;
}

int TerminalConsole::NextKey() {
  for (;;) {
    if (ActOnScreenEvents()) resizeKeyDue_ = true;
    // A resize is reported as a key of its own, so the waiting routine draws its part again; while
    // the terminal is too narrow it stays due.
    if (resizeKeyDue_ && !narrow_) {
      resizeKeyDue_ = false;
      return kExtendedKey | kScanResize;
    }
    // While only the notice is shown, keys wait in the decoder: they act
    // on the screen drawn again once the terminal is wide enough.
    if (decoder_.HasKey() && !narrow_) return decoder_.TakeKey();
    unsigned char b = 0;
    // A sequence has begun: if no further byte comes in time, the decoder settles what it holds,
    // such as a lone Esc.
    if (decoder_.Pending()) {
      Got got = ReadByte(kEscTimeoutMs, b);
      if (got == Got::Byte)
        decoder_.Feed(b);
      else
        decoder_.TimeOut();
      continue;
    }
    Got got = ReadByte(-1, b, true);
    if (got == Got::Event) continue;
    if (got == Got::Nothing) throw TerminalGone{};  // the read ended or failed: no key will come
    decoder_.Feed(b);
  }
}

void StreamConsole::Flush() {
  if (line_.empty()) return;
  WriteAll(2, line_);
  line_.clear();
}

}  // namespace bausatz

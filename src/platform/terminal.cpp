/*
 * Drives the controlling terminal in raw mode and, for runs without one, writes plain lines to
 * standard error. Drawing callbacks append text and escape sequences to out_, which Flush sends,
 * while termCol_, termRow_ and sgrAttr_ remember what the terminal was last told, so that repeated
 * moves and colours are left out. Input passes byte by byte through ReadByte into decoder_, from
 * which NextKey takes keys.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/signals.h"

namespace bausatz {
namespace {

constexpr int kEscTimeoutMs = 50;
constexpr int kReportTimeoutMs = 300;
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// Resumes after a partial write; an error other than EINTR drops the rest, and callers are not
// told.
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

std::unique_ptr<TerminalConsole> TerminalConsole::Open() {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<TerminalConsole>(new TerminalConsole(fd, saved));
}

TerminalConsole::TerminalConsole(int fd, const termios& saved) : Console(25), fd_(fd), saved_(saved) {
  // Comes before the change to raw mode, so that a fatal signal in between already finds the
  // settings to put back.
  SetSignalTerminal(fd, saved);
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // With ISIG off, Ctrl-C arrives as byte 3 for the decoder instead of raising SIGINT.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSAFLUSH, &raw);
  QueryStart();
  out_ += "\x1b[?7l";
  Flush();
}

TerminalConsole::~TerminalConsole() {
  Restore();
  ClearSignalTerminal();
  close(fd_);
}

// Asks the terminal where its cursor stands: a reply of ESC[12;5R gives row 12, column 5. Without
// a usable reply the last row, column 1, is assumed.
void TerminalConsole::QueryStart() {
  int rows = 25;
  winsize ws{};
  termColumns_ = 0;
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
    if (ws.ws_row > 0) rows = ws.ws_row;
    termColumns_ = ws.ws_col;
  }
  WriteAll(fd_, "\x1b[6n");
  std::string reply;
  unsigned char b = 0;
  int row = rows, col = 1;
  while (ReadByte(kReportTimeoutMs, b)) {
    reply.push_back(static_cast<char>(b));
    if (b == 'R') break;
    if (reply.size() > 32) break;
  }
  // Searched from the end, since arrow keys typed ahead also begin with ESC[; what precedes the
  // report is fed to the decoder as keys.
  auto esc = reply.rfind("\x1b[");
  if (esc != std::string::npos && reply.back() == 'R') {
    int r = 0, c = 0;
    if (std::sscanf(reply.c_str() + esc, "\x1b[%d;%dR", &r, &c) == 2) {
      row = r;
      col = c;
    }
    for (std::size_t i = 0; i < esc; ++i) decoder_.Feed(static_cast<unsigned char>(reply[i]));
  }
  SetStart(col, row, rows, termColumns_);
  termCol_ = col;
  termRow_ = row;
}

bool TerminalConsole::ReadByte(int timeoutMs, unsigned char& byte) {
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = read(fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1;
  }
}

void TerminalConsole::MoveTo(int col, int row) {
  if (col == termCol_ && row == termRow_) return;
  out_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  termCol_ = col;
  termRow_ = row;
}

// Low four bits are the foreground, the next three the background; bit 7 is ignored. For 0x1E,
// foreground 14 gives 90 + kAnsi[6] = 93 and background 1 gives 40 + 4 = 44.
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
  out_ += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" + std::to_string(40 + kAnsi[bg]) + "m";
}

void TerminalConsole::OnPut(int col, int row, Cell cell) {
  MoveTo(col, row);
  Sgr(cell.attr);
  if (cell.width == 0) return;  // the second half of a wide character is drawn with the first
  out_.append(CellUtf8(cell));
  int next = col + cell.width;
  // With the edge at 80, a wide character at 79 gives 81, so 0 is stored; it matches no column and
  // forces the next MoveTo to send a position.
  termCol_ = next <= TerminalEdge() ? next : 0;  // at the terminal's edge its column is unsure
}

void TerminalConsole::OnMark(int col, int row, Cell cell) {
  // The terminal joins a combining mark to the character before its cursor.
  if (col + cell.width > TerminalEdge()) return;
  MoveTo(col + cell.width, row);
  AppendUtf8(out_, cell.mark);
}

void TerminalConsole::OnClear(int col, int row, std::uint8_t attr) {
  MoveTo(col, row);
  Sgr(attr);
  out_ += "\x1b[K";
}

void TerminalConsole::OnScroll() {
  MoveTo(1, Rows());
  out_ += "\n";
}

void TerminalConsole::Flush() {
  // The logical cursor may stand one past the last column, where the terminal has no place for it.
  MoveTo(WhereX() > Columns() ? Columns() : WhereX(), WhereY());
  WriteAll(fd_, out_);
  out_.clear();
}

void TerminalConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  Flush();
  WriteAll(fd_, kRestoreBytes);
  tcsetattr(fd_, TCSAFLUSH, &saved_);
}

void TerminalConsole::Reposition() {
  // Pending output must go out first, or the reported position would not include it.
  Flush();
  QueryStart();
}

// Decoded keys come first. A begun sequence gets 50 ms for its next byte before TimeOut settles
// it, which tells a lone Esc from an arrow key; otherwise the wait has no limit.
int TerminalConsole::NextKey() {
  for (;;) {
    if (decoder_.HasKey()) return decoder_.TakeKey();
    unsigned char b = 0;
    if (decoder_.Pending()) {
      if (ReadByte(kEscTimeoutMs, b))
        decoder_.Feed(b);
      else
        decoder_.TimeOut();
      continue;
    }
    if (!ReadByte(-1, b)) throw TerminalGone{};  // the read ended or failed: no key will come
    decoder_.Feed(b);
  }
}

StreamConsole::StreamConsole() : Console(25) { SetStart(1, 25, 25); }

StreamConsole::~StreamConsole() { Flush(); }

void StreamConsole::OnPut(int, int, Cell cell) { line_.append(CellUtf8(cell)); }

void StreamConsole::OnMark(int, int, Cell cell) { AppendUtf8(line_, cell.mark); }

void StreamConsole::OnLineFeed() {
  while (!line_.empty() && line_.back() == ' ') line_.pop_back();
  line_ += '\n';
  Flush();
}

// Also sends an unfinished line, such as a prompt, with its trailing blanks kept, since only
// OnLineFeed cuts them.
void StreamConsole::Flush() {
  if (line_.empty()) return;
  WriteAll(2, line_);
  line_.clear();
}

}  // namespace bausatz

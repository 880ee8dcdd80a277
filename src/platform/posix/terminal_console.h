// The console on a real terminal: /dev/tty in raw mode, the model's cells
// written as escape sequences.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace bausatz {

class TerminalConsole : public Console {
 public:
  // Opens /dev/tty; null when there is no terminal.
  static std::unique_ptr<TerminalConsole> Open();
  ~TerminalConsole() override;

  void Flush() override;
  void Restore() override;
  void Release() override;

 protected:
  int NextKey() override;
  void OnPut(int col, int row, Cell cell) override;
  void OnMark(int col, int row, Cell cell) override;
  void OnClear(int col, int row, std::uint8_t attr) override;
  void OnScroll() override;
  void OnLineFeed() override;
  void OnWrap() override {}  // the next cell is put by position; once released the terminal wraps
  void OnBell() override { out_ += '\a'; }
  void OnCursor(bool visible) override {
    if (!plain_) out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
  }
  void OnEncoding(Encoding e) override { decoder_.SetUtf8(e == Encoding::Utf8); }

 private:
  // The terminal is the one of SetSignalTerminal (signal_state.h), which
  // keeps its settings for every end of the run.
  explicit TerminalConsole(int fd);
  void MoveTo(int col, int row);
  void Sgr(std::uint8_t attr);
  enum class Got { Byte, Nothing, Event };
  // One byte within the time-out (-1: no limit); with events, a resize or
  // continue that comes first ends the wait instead.
  Got ReadByte(int timeoutMs, unsigned char& byte, bool events = false);
  void QueryStart();
  // Where the terminal's cursor is, by its report; false without one.
  // Keys that come before the report go to the decoder.
  bool QueryCursor(int& col, int& row);

  // After a resize or a stop (terminal_repaint.cpp): the size and the
  // cursor learnt again and the screen drawn again from the model, or only
  // the notice while the terminal is narrower than kMinColumns. True when
  // the routine waiting for a key is to draw its part again.
  bool ActOnScreenEvents();
  void Repaint(bool afresh);
  // The rows above the cursor's row that hold what was painted at
  // oldColumns, once the terminal took newColumns, and the rows the
  // terminal's cursor stands below the first row of its own line.
  void PaintedRowsAbove(int oldColumns, int newColumns, int& above, int& below) const;
  void PaintModel(int top);
  void ShowNarrowNotice(int top, int columns);
  void WriteOut();  // out_ to the terminal
  // After a write: what a stop erases (the run's part of the terminal) and
  // where the cursor goes back to when the stop does not happen.
  void UpdateStopBytes();

  int fd_;
  bool narrow_ = false;        // only the notice is shown, keys wait
  int noticeColumns_ = 0;      // the notice's length as shown
  int noticeRow_ = 1;          // and its row
  bool resizeKeyDue_ = false;  // a repaint outside the key loop still owes the key
  bool restored_ = false;
  bool plain_ = false;  // released: text and line ends only, no positions or attributes
  std::string out_;
  int termCol_ = 0, termRow_ = 0;  // where the terminal's cursor is, 0 when unknown
  int termColumns_ = 0;            // the terminal's width, 0 when it does not say
  int TerminalEdge() const { return termColumns_ > 0 ? termColumns_ : kScreenColumns; }
  int sgrAttr_ = -1;
  KeyDecoder decoder_;
};

}  // namespace bausatz

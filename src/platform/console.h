// The screen and keyboard as a PC text console: the terminal's width up to
// 80 columns, a cursor kept by the layer itself, attributes, and keys as PC
// codes. The console holds the one model of the screen, a grid of cells
// with the cursor, from which its device is painted (and painted again
// after a resize). Every routine above works against this interface; the
// terminal, the plain stream without a terminal and the in-memory screen
// of the tests implement it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace bausatz {

// The widest layout: a wider terminal keeps 80 columns.
constexpr int kScreenColumns = 80;
// Below this width a run draws nothing but its start-up lines.
constexpr int kMinColumns = 40;
constexpr std::uint8_t kDefaultAttr = 0x07;

// Keys as the console delivers them before splitting: a character code
// 0..255, or kExtendedKey | scan code for keys without a character.
constexpr int kExtendedKey = 0x100;
// In a UTF-8 run a character above 7F comes as kUnicodeKey | code point.
constexpr int kUnicodeKey = 0x1000000;
enum ScanCode : int {
  kScanF1 = 0x3B,
  kScanF10 = 0x44,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPgUp = 0x49,
  kScanLeft = 0x4B,
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPgDn = 0x51,
  kScanIns = 0x52,
  kScanDel = 0x53,
  // Not a key: the screen changed its size and was drawn again from the
  // model; the routine waiting for a key may draw its part anew.
  kScanResize = 0xFE,
};
constexpr int kKeyEsc = 0x1B;
constexpr int kKeyEnter = 0x0D;
constexpr int kKeyBackspace = 0x08;
// Ctrl-C: raw mode delivers it as a key, which asks whether to cancel.
constexpr int kKeyCtrlC = 0x03;

// Thrown by a key read when the terminal has gone away (its read ended or
// failed, and no SIGHUP came): the run unwinds to main, commits nothing,
// and the process ends as after SIGHUP.
struct TerminalGone {};

// A cell holds the glyph shown there as a code point. A wide character
// takes two cells: the second has width 0. A combining mark rides on the
// cell of its character.
struct Cell {
  char32_t ch = ' ';
  std::uint8_t attr = kDefaultAttr;
  std::uint8_t width = 1;
  char32_t mark = 0;
};
// The glyph of a cell in UTF-8 (nothing for the second half of a wide one).
std::string CellUtf8(const Cell& cell);

// How a row written by WriteRow keeps the screen's last column: a block
// line shows "»" there once it reaches the column before it, a list item
// once it reaches the last column itself; any other row only when it is
// wider than the screen. Text that Write puts at a row's first column makes
// the row such a plain one.
enum class RowEdge : std::uint8_t { Plain = 0, Item = 1, Block = 2 };

// The cell model with the console's semantics. Subclasses project every
// change onto their device through the hooks.
class Console {
 public:
  // columns: the device's width; 0 (not known) counts as 80, and a wider
  // device keeps 80.
  explicit Console(int rows, int columns = kScreenColumns);
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Writes at the cursor: CR goes to column 1, LF to the next row
  // (scrolling at the bottom), BS one column back, BEL rings; every other
  // character is its glyph (in CP437 every byte; in UTF-8 a C1 control or
  // a byte that is no UTF-8 is the replacement glyph). Wraps before a word
  // (a run of characters after a blank) that does not fit in the rest of
  // the row; a word wider than the screen is cut at the last column. A
  // wide character that would not fit leaves a blank and wraps.
  void Write(std::string_view text);
  // How Write reads its text; the keys of a UTF-8 run come as characters.
  void SetEncoding(Encoding e) {
    encoding_ = e;
    OnEncoding(e);
  }
  Encoding TextEncoding() const { return encoding_; }
  // Writes on the cursor's row from the column of the 80-column layout,
  // without wrapping (cells past column 80 are dropped), and then, with
  // edgeMark, the glyph "»" (in the start-up attribute) behind the text.
  // Cells past the screen's width stay in the model: a row too wide for
  // the screen (by its edge) shows "»" in its last column, and is shown
  // whole once the screen is wide enough. The cursor is left behind the
  // text, perhaps past the width.
  void WriteRow(std::string_view text, int column, bool edgeMark, RowEdge edge);
  // One glyph at the cursor, no control codes; the cursor may end past the
  // last column (no wrap), and a cell put there goes to the next row.
  void PutCell(unsigned char c);
  void GotoXY(int col, int row);
  int WhereX() const { return col_; }
  int WhereY() const { return row_; }
  // Clears the cursor's row from its column (which may lie past the
  // screen's width) to the end of the layout.
  void ClearEol();
  // Clears the row from the column (1..80) on; the cursor stays.
  void ClearRowFrom(int col, int row);
  void SetAttr(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t Attr() const { return attr_; }
  std::uint8_t StartAttr() const { return startAttr_; }
  int Rows() const { return rows_; }
  int Columns() const { return cols_; }
  // The cursor's row counted from the start of the run, whatever scrolled:
  // the difference of two marks is the number of rows between them.
  std::int64_t LineMark() const { return lineMark_; }
  // The mark of the row where the cursor's line began (at the last line
  // end, carriage return or positioning); rows wrapped onto belong to it.
  std::int64_t LineStartMark() const { return lineStartMark_; }
  // The one line shown on the device while it is narrower than
  // kMinColumns (code page 437), and its short form for a device too
  // narrow for the whole notice.
  void SetNarrowNotice(std::string_view cp437, std::string_view shortForm) {
    narrowNotice_ = cp437;
    narrowShort_ = shortForm;
  }
  // The notice as it fits the width: whole, else the short form, else cut.
  std::string NarrowNotice(int columns) const;
  // The scan code the next ReadKey gives, or -1.
  int PendingScan() const { return pendingScan_; }
  // The next ReadKey gives this scan code (the key read last counts as
  // the 0 before it).
  void DeliverScanNext(int scan) { pendingScan_ = scan; }
  void ShowCursor(bool visible);
  bool CursorVisible() const { return cursorVisible_; }

  // One key code as a PC keyboard read gives it: an extended key reads as
  // 0, and its scan code comes with the next call.
  int ReadKey();

  // Makes everything written so far visible.
  virtual void Flush() {}
  // Puts the device back into the state it had before the run.
  virtual void Restore() {}
  // Gives the device back before the end of the run, as Restore does, for
  // output that goes to it past the console (the help on standard output);
  // what the console writes after it goes out as plain lines.
  virtual void Release() {}
  // No key will ever come again (no terminal, or a test script used up):
  // every read gives Esc from now on.
  virtual bool InputEnded() const { return false; }
  // Whether a terminal is there to ask; without one the screen is a stream
  // of plain lines and nobody answers.
  virtual bool HasTerminal() const { return true; }

  const Cell& At(int col, int row) const { return cells_[Index(col, row)]; }
  // The cell as the screen shows it (col up to Columns()): on a row wider
  // than the screen its last column shows "»".
  Cell Shown(int col, int row) const;
  // The row bausatz drew into first (the rows above it hold what stood on
  // the device before the run) and the column it began in.
  int OwnedTop() const { return ownedTop_; }
  int OwnedTopColumn() const { return ownedTopCol_; }
  // The last column of the row that was written, 0 for none; past the
  // screen's width for a row written by WriteRow that does not fit.
  int RowUsed(int row) const { return used_[static_cast<std::size_t>(row - 1)]; }
  // Whether the row shows "»" in the screen's last column.
  bool Overflows(int row) const {
    std::size_t r = static_cast<std::size_t>(row - 1);
    return used_[r] + static_cast<int>(edge_[r]) > cols_;
  }
  // The columns the row takes on the screen.
  int RowShown(int row) const { return Overflows(row) ? cols_ : RowUsed(row); }
  // The row as code page 437 bytes (a glyph without a cell as "?"),
  // trailing blanks removed.
  std::string RowText(int row) const;

 protected:
  virtual int NextKey() = 0;  // character code or kExtendedKey | scan
  virtual void OnPut(int /*col*/, int /*row*/, Cell /*cell*/) {}
  // A combining mark joined the cell.
  virtual void OnMark(int /*col*/, int /*row*/, Cell /*cell*/) {}
  virtual void OnClear(int /*col*/, int /*row*/, std::uint8_t /*attr*/) {}
  virtual void OnScroll() {}
  virtual void OnLineFeed() {}
  // A full row: the text goes on at the start of the next.
  virtual void OnWrap() { OnLineFeed(); }
  virtual void OnBell() {}
  virtual void OnCursor(bool /*visible*/) {}
  virtual void OnEncoding(Encoding /*e*/) {}
  void SetStart(int col, int row, int rows, int columns = kScreenColumns);
  void SetStartAttr(std::uint8_t attr) { startAttr_ = attr_ = attr; }
  // The device took another size and its cursor's row is now cursorRow:
  // the grid is moved so that the cursor's row lands there (rows pushed
  // off either edge are dropped) and takes the new width; a row wider
  // than it is shown cut before the last column and ended by "»", and
  // keeps its cells for a wider screen. No row is split or joined, so
  // every count of rows taken stays right.
  void Relayout(int columns, int rows, int cursorRow);

 private:
  std::size_t Index(int col, int row) const { return static_cast<std::size_t>((row - 1) * kScreenColumns + (col - 1)); }
  void NewLine(bool wrapped = false);
  int WordWidth(std::string_view text, std::size_t from) const;
  void Put(char32_t glyph, int width);
  void PutMark(char32_t mark);
  void SetCell(int col, int row, Cell cell);
  // The row's cut changed from `before`: the cells at the screen's edge
  // are shown anew.
  void ShowEdge(int row, bool before);
  void Own(int col, int row);  // the row is drawn into from col on

  int rows_;
  int cols_;
  int col_ = 1;
  int row_ = 1;
  std::int64_t lineMark_ = 0;
  std::int64_t lineStartMark_ = 0;
  int ownedTop_ = 1;
  int ownedTopCol_ = 1;
  std::uint8_t attr_ = kDefaultAttr;
  std::uint8_t startAttr_ = kDefaultAttr;
  bool cursorVisible_ = true;
  int pendingScan_ = -1;
  bool noWrap_ = false;  // within WriteRow
  Encoding encoding_ = Encoding::Cp437;
  std::vector<Cell> cells_;    // rows_ x kScreenColumns; columns past cols_ stay blank
  std::vector<int> used_;      // per row
  std::vector<RowEdge> edge_;  // per row
  std::string narrowNotice_, narrowShort_;
};

// The model alone, without a device: what is written to it from column 1
// of an empty row takes Rows() rows at the given width and encoding, as on
// the screen; the cursor's own row counts, whether or not text stands on it.
class RowCounter : public Console {
 public:
  RowCounter(int columns, Encoding e) : Console(2, columns) { SetEncoding(e); }
  int RowsTaken() const { return static_cast<int>(LineMark()) + 1; }

 protected:
  int NextKey() override { return kKeyEsc; }
};

// The in-memory screen of the tests: the same model, columns x rows cells,
// and a queue of scripted keys. When the script runs out every read gives
// Esc, or, after HangUpAtEnd, the terminal goes away.
class MemoryConsole : public Console {
 public:
  // startAttr: the attribute of the screen under the cursor at the start.
  explicit MemoryConsole(int rows = 25, std::uint8_t startAttr = kDefaultAttr, int columns = kScreenColumns)
      : Console(rows, columns) {
    SetStartAttr(startAttr);
  }

  void PushKeys(std::string_view cp437);  // each byte one key
  // Keys as a UTF-8 terminal sends them in a UTF-8 run.
  void PushUtf8Keys(std::string_view utf8);
  void PushKey(int code) { keys_.push_back(Scripted{code, 0, 0}); }
  void PushExtended(int scan) { keys_.push_back(Scripted{kExtendedKey | scan, 0, 0}); }
  // At this point of the script the screen takes another size, as a
  // terminal's would: the cursor keeps its row where it still fits, else
  // the bottom row; then the reader gets the resize key.
  void PushResize(int columns, int rows) { keys_.push_back(Scripted{kExtendedKey | kScanResize, columns, rows}); }
  void HangUpAtEnd() { hangUpAtEnd_ = true; }
  // The screen of a run without a terminal.
  void WithoutTerminal() { noTerminal_ = true; }
  bool HasTerminal() const override { return !noTerminal_; }
  bool KeysExhausted() const { return exhausted_; }
  bool InputEnded() const override { return exhausted_; }
  std::size_t KeysLeft() const { return keys_.size(); }

  // Every row, UTF-8, trailing blanks removed, joined by "\n"; trailing
  // empty rows left off.
  std::string ScreenUtf8() const;
  std::string RowUtf8(int row) const;
  // The full log of every byte written in order, as UTF-8 glyphs (CR/LF kept).
  const std::string& Transcript() const { return transcript_; }
  // The screen (as ScreenUtf8) at every key read, once asked for.
  void RecordScreens() { recording_ = true; }
  const std::vector<std::string>& ScreensAtReads() const { return screens_; }

 protected:
  int NextKey() override;
  void OnPut(int col, int row, Cell cell) override;
  void OnMark(int, int, Cell cell) override { AppendUtf8(transcript_, cell.mark); }
  void OnLineFeed() override { transcript_ += '\n'; }

 private:
  struct Scripted {
    int key;
    int columns, rows;  // of a resize
  };
  std::deque<Scripted> keys_;
  bool exhausted_ = false;
  bool hangUpAtEnd_ = false;
  bool noTerminal_ = false;
  std::string transcript_;
  bool recording_ = false;
  std::vector<std::string> screens_;
};

}  // namespace bausatz

// The Windows console's side of the layer, without a console: key events
// fed as INPUT_RECORDs to the key translator, and the run's console on a
// recording device, whose cells and calls are checked.
#include "platform/win/windows_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/win/console_device.h"
#include "platform/win/key_records.h"

namespace bausatz::testing {
namespace {

using win::ConsoleWindow;
using win::KeyRecords;
using win::WindowsConsole;

// One int stands for an extended key here, the flag joined with the scan code. ReadKey of the
// console gives the same key in two calls instead, 0 and then the scan code.
int Ext(int scan) { return kExtendedKey | scan; }
int Uni(char32_t c) { return kUnicodeKey | static_cast<int>(c); }

// The defaults make a single press without modifiers. A key-up therefore has to spell out state
// and repeat before its FALSE.
KEY_EVENT_RECORD Key(WORD vk, wchar_t ch, DWORD state = 0, WORD repeat = 1, BOOL down = TRUE) {
  KEY_EVENT_RECORD k{};
  k.bKeyDown = down;
  k.wRepeatCount = repeat;
  k.wVirtualKeyCode = vk;
  // The scan code stays 0, so the codes expected in the table have to follow from the virtual key,
  // the character and the modifier state.
  k.wVirtualScanCode = 0;
  k.uChar.UnicodeChar = ch;
  k.dwControlKeyState = state;
  return k;
}

// One row of the table: the events go in together, and keys is the whole sequence that must come
// out, so a surplus key fails the case just as a missing one does. The encoding matters to the
// result: ä is 0x84 in a CP437 run but Uni(0xE4) in a UTF-8 run.
struct KeyCase {
  const char* what;
  std::vector<KEY_EVENT_RECORD> events;
  bool utf8;
  std::vector<int> keys;
};

class KeyRecordTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRecordTable, GivesPcCodes) {
  // A new translator for each case, so half a surrogate pair left by one case cannot join with an
  // event of the next.
  KeyRecords records;
  records.SetUtf8(GetParam().utf8);
  std::vector<int> keys;
  // Everything is fed before the first key is taken, so the translator has to queue: "repeat
  // counts" needs five keys waiting, three j and then two Down, in that order.
  for (const KEY_EVENT_RECORD& k : GetParam().events) records.Feed(k);
  while (records.HasKey()) keys.push_back(records.TakeKey());
  EXPECT_EQ(keys, GetParam().keys) << GetParam().what;
}

constexpr DWORD kLeftCtrl = LEFT_CTRL_PRESSED;
// Windows reports AltGr as left Ctrl together with right Alt. The Ctrl bit alone must therefore
// not turn the letter into a control code, or the @ of AltGr+Q would be lost.
constexpr DWORD kAltGr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;

// Some expected values worked out: Ctrl-A is 'a' & 0x1F = 1. The pair D83D DE00 is 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600. In the case of the cut-off half, x separates D83D from the second
// DE00, so neither half gives a key. Character 0x7F is Del when it comes with VK_DELETE but
// Backspace when it comes with virtual key 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRecordTable,
    ::testing::Values(
        KeyCase{"arrows",
                {Key(VK_UP, 0), Key(VK_DOWN, 0), Key(VK_LEFT, 0), Key(VK_RIGHT, 0)},
                false,
                {Ext(kScanUp), Ext(kScanDown), Ext(kScanLeft), Ext(kScanRight)}},
        KeyCase{"Home End PgUp PgDn Ins Del",
                {Key(VK_HOME, 0), Key(VK_END, 0), Key(VK_PRIOR, 0), Key(VK_NEXT, 0), Key(VK_INSERT, 0),
                 Key(VK_DELETE, 0x7F)},
                false,
                {Ext(kScanHome), Ext(kScanEnd), Ext(kScanPgUp), Ext(kScanPgDn), Ext(kScanIns), Ext(kScanDel)}},
        KeyCase{"F1 F5 F10", {Key(VK_F1, 0), Key(VK_F5, 0), Key(VK_F10, 0)}, false, {Ext(0x3B), Ext(0x3F), Ext(0x44)}},
        KeyCase{"F11 has no PC code", {Key(VK_F11, 0), Key('X', 'x')}, false, {'x'}},
        KeyCase{
            "Esc with character 0 and with 1B", {Key(VK_ESCAPE, 0), Key(VK_ESCAPE, 0x1B)}, false, {kKeyEsc, kKeyEsc}},
        KeyCase{"Enter, Backspace, Tab",
                {Key(VK_RETURN, '\r'), Key(VK_BACK, 8), Key(VK_TAB, '\t')},
                false,
                {kKeyEnter, kKeyBackspace, '\t'}},
        KeyCase{"key-up events give nothing", {Key('A', 'a', 0, 1, FALSE), Key(VK_UP, 0, 0, 1, FALSE)}, false, {}},
        KeyCase{"repeat counts",
                {Key('J', 'j', 0, 3), Key(VK_DOWN, 0, 0, 2)},
                false,
                {'j', 'j', 'j', Ext(kScanDown), Ext(kScanDown)}},
        KeyCase{"a repeat count of 0 counts once", {Key('J', 'j', 0, 0)}, false, {'j'}},
        KeyCase{"umlauts with virtual key 0, CP437 run",
                {Key(0, u'ä'), Key(0, u'ß'), Key(0, u'Ü')},
                false,
                {0x84, 0xE1, 0x9A}},
        KeyCase{"umlauts and euro, UTF-8 run", {Key(0, u'ä'), Key(0, u'€')}, true, {Uni(0xE4), Uni(0x20AC)}},
        KeyCase{"euro without a CP437 code", {Key(0, u'€')}, false, {Uni(0x20AC)}},
        KeyCase{"Ctrl-C and Ctrl-A, also when the layout gives the letter",
                {Key('C', 3, kLeftCtrl), Key('A', 'a', kLeftCtrl)},
                false,
                {kKeyCtrlC, 1}},
        KeyCase{
            "AltGr gives its character", {Key('Q', '@', kAltGr), Key('E', u'€', kAltGr)}, false, {'@', Uni(0x20AC)}},
        KeyCase{"modifiers alone", {Key(VK_SHIFT, 0), Key(VK_CONTROL, 0, kLeftCtrl), Key(VK_MENU, 0)}, false, {}},
        KeyCase{"a dead key, then its letter", {Key(VK_OEM_6, 0), Key('E', u'é')}, false, {0x82}},
        KeyCase{"a surrogate pair in two events", {Key(0, 0xD83D), Key(0, 0xDE00)}, true, {Uni(0x1F600)}},
        KeyCase{"a lone second half, a first half cut off",
                {Key(0, 0xDE00), Key(0, 0xD83D), Key('X', 'x'), Key(0, 0xDE00)},
                true,
                {'x'}},
        KeyCase{"DEL as a character is Backspace", {Key(0, 0x7F)}, false, {kKeyBackspace}}));

// --- the console on a recording device ------------------------------------

// A screen buffer as big as its window, with the calls the console made.
class RecordingDevice : public win::ConsoleDevice {
 public:
  // The cursor counts from 1 within the window, as ConsoleWindow has it, while Cell and COORD
  // count from 0: cursor row 3 is Y 2. Blank comes last because it takes the buffer's size from
  // the window.
  RecordingDevice(int columns, int rows, int cursorColumn, int cursorRow) {
    window.columns = columns;
    window.rows = rows;
    window.cursorColumn = cursorColumn;
    window.cursorRow = cursorRow;
    Blank();
  }

  ConsoleWindow Window() override { return window; }
  void WriteCells(COORD at, const CHAR_INFO* cells, int count) override {
    // One entry per call, not per cell: the tests count these to see whether a row went out in one
    // piece or nothing was written at all.
    writes.push_back(at);
    for (int i = 0; i < count; ++i) Cell(at.X + i, at.Y) = cells[i];
  }
  // Goes from the top down, so that a row is read before it is overwritten. With area rows 0 to 4
  // and rows = 2, row 0 takes row 2, row 2 takes row 4, and rows 3 and 4 become blank. The count
  // adds up rows, not calls, and the fill attribute is ignored.
  void ScrollUp(SMALL_RECT area, int rows, WORD) override {
    scrolls += rows;
    for (int r = area.Top; r <= area.Bottom; ++r)
      for (int c = area.Left; c <= area.Right; ++c) {
        CHAR_INFO blank{};
        blank.Char.UnicodeChar = L' ';
        Cell(c, r) = r + rows <= area.Bottom ? Cell(c, r + rows) : blank;
      }
  }
  void SetCursor(COORD at) override {
    cursor = at;
    // Converts from buffer coordinates counted from 0 to window coordinates counted from 1, so
    // that a later Window() reports the cursor where it was put.
    window.cursorColumn = at.X - window.left + 1;
    window.cursorRow = at.Y - window.top + 1;
  }
  void ShowCursor(bool visible) override { cursorVisible = visible; }
  void Bell() override { ++bells; }
  void WriteText(std::wstring_view text) override { plain += text; }
  // A quiet change of the window comes while the run waits: the wait
  // runs out, the window has its new size or place.
  bool WaitInput(DWORD) override {
    // An empty queue also answers true: the console then goes on to ReadInput, whose false says
    // that the input has ended. A false here would look like a wait that merely ran out.
    if (input.empty() || !input.front().quiet) return true;
    // A copy, because pop_front destroys the entry.
    const ConsoleWindow to = *input.front().quiet;
    input.pop_front();
    // Compared before the new size is stored. A change of top alone leaves the cells as they are.
    const bool resized = to.columns != window.columns || to.rows != window.rows;
    window.columns = to.columns;
    window.rows = to.rows;
    window.top = to.top;
    window.cursorRow = std::min(window.cursorRow, window.rows);
    if (resized) Blank();
    return false;
  }
  // Takes the record of the front entry without looking at quiet; those entries are meant to be
  // used up by WaitInput, which has to be called first.
  bool ReadInput(INPUT_RECORD& record) override {
    if (input.empty()) return false;
    record = input.front().record;
    input.pop_front();
    // A size event comes once the window has its new size.
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      window.columns = record.Event.WindowBufferSizeEvent.dwSize.X;
      window.rows = record.Event.WindowBufferSizeEvent.dwSize.Y;
      window.cursorRow = std::min(window.cursorRow, window.rows);
      // Blanks even when the size is the one the window already has, so text found on the device
      // after the event was written after it.
      Blank();
    }
    return true;
  }
  // The low half is the foreground, E, and the high half the background, 1.
  WORD StartAttributes() override { return 0x1E; }  // yellow on blue
  void Restore() override { ++restores; }

  // x and y count from 0 in the buffer, not from the window's top. The index depends on the
  // window's width, so a new width needs the buffer laid out anew; at() throws for a place beyond
  // the buffer's end.
  CHAR_INFO& Cell(int x, int y) { return buffer.at(static_cast<std::size_t>(y * window.columns + x)); }
  std::wstring Row(int y) {
    std::wstring s;
    for (int x = 0; x < window.columns; ++x) s += Cell(x, y).Char.UnicodeChar;
    // Trailing blanks are cut. In a blank row the search gives npos, and npos + 1 is 0, so the
    // result is empty.
    return s.substr(0, s.find_last_not_of(L' ') + 1);
  }
  void Blank() {
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    buffer.assign(static_cast<std::size_t>(window.columns * window.rows), blank);
  }
  void Push(const KEY_EVENT_RECORD& k) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent = k;
    input.push_back({r, std::nullopt});
  }
  // Queues the event only: the window keeps its old size until ReadInput hands the record out.
  void PushResize(int columns, int rows) {
    INPUT_RECORD r{};
    r.EventType = WINDOW_BUFFER_SIZE_EVENT;
    r.Event.WindowBufferSizeEvent.dwSize = COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
    input.push_back({r, std::nullopt});
  }
  // The window changes without an event, while the run waits for a key.
  void ChangeQuietly(int columns, int rows, int top = 0) {
    // WaitInput takes over columns, rows and top from this; the cursor fields are not used.
    ConsoleWindow to;
    to.columns = columns;
    to.rows = rows;
    to.top = top;
    input.push_back({INPUT_RECORD{}, to});
  }

  ConsoleWindow window;
  std::vector<CHAR_INFO> buffer;
  std::vector<COORD> writes;
  struct Input {
    INPUT_RECORD record;
    std::optional<ConsoleWindow> quiet;  // instead: the window's new size and top
  };
  // Records and quiet changes share one queue, so a test fixes their order, such as a key pressed
  // between two changes of size.
  std::deque<Input> input;
  // -1 stands until the first SetCursor.
  COORD cursor{-1, -1};
  bool cursorVisible = true;
  int scrolls = 0, bells = 0, restores = 0;
  std::wstring plain;
};

// The console owns the device, and the plain pointer lets a test look at it, valid as long as the
// console lives. Nothing adds input while ReadKey runs, so a test queues it beforehand.
struct OnDevice {
  explicit OnDevice(int columns = 80, int rows = 25, int cursorColumn = 1, int cursorRow = 3) {
    auto owned = std::make_unique<RecordingDevice>(columns, rows, cursorColumn, cursorRow);
    // Taken before the move, which leaves owned empty.
    device = owned.get();
    console = std::make_unique<WindowsConsole>(std::move(owned));
  }
  RecordingDevice* device;
  std::unique_ptr<WindowsConsole> console;
};

TEST(WindowsConsoleCells, EachChangedRowIsOneWriteFromTheWindowsTop) {
  OnDevice d;
  // CP437 bytes: 81 is ü, E1 is ß. The literal is split because an e right after \xE1 would be
  // read as another hex digit.
  d.console->Write(
      "Gr\x81\xE1"
      "e\r\nzweite Zeile");
  d.console->Flush();
  ASSERT_EQ(d.device->writes.size(), 2u);
  EXPECT_EQ(d.device->writes[0].Y, 2);  // the cursor stood on the third row
  EXPECT_EQ(d.device->writes[1].Y, 3);
  EXPECT_EQ(d.device->Row(2), L"Grüße");
  EXPECT_EQ(d.device->Row(3), L"zweite Zeile");
  // "zweite Zeile" fills cells 0 to 11, so the cursor stands in cell 12.
  EXPECT_EQ(d.device->cursor.X, 12);
  EXPECT_EQ(d.device->cursor.Y, 3);
  d.console->Flush();  // nothing changed: nothing written
  EXPECT_EQ(d.device->writes.size(), 2u);
}

TEST(WindowsConsoleCells, RowsAboveTheRunStayUntouched) {
  OnDevice d(80, 25, 5, 10);  // the run begins in column 5 of row 10
  d.console->Write("abc");
  d.console->Flush();
  ASSERT_EQ(d.device->writes.size(), 1u);
  // The write starts at the run's own column, so the four cells to its left, which may hold a
  // prompt, are not touched either.
  EXPECT_EQ(d.device->writes[0].X, 4);
  EXPECT_EQ(d.device->writes[0].Y, 9);
}

TEST(WindowsConsoleCells, AttributesAsTheWindowShowsThem) {
  OnDevice d;
  d.console->Write("a");
  d.console->SetAttr(0x70);  // the highlight: the window's colours reversed
  d.console->Write("b");
  d.console->SetAttr(0x4F);
  d.console->Write("c");
  d.console->Flush();
  EXPECT_EQ(d.device->Cell(0, 2).Attributes, 0x1E);
  // 0x1E with its halves swapped. 0x4F, in contrast, arrives unchanged.
  EXPECT_EQ(d.device->Cell(1, 2).Attributes, 0xE1);
  EXPECT_EQ(d.device->Cell(2, 2).Attributes, 0x4F);
}

TEST(WindowsConsoleCells, NonBmpWideAndCombiningCharacters) {
  OnDevice d;
  d.console->SetEncoding(Encoding::Utf8);
  // U+1F600, a wide CJK character, e with a combining acute accent, and
  // q with one (no precomposed form: the mark is left off).
  d.console->Write("\xF0\x9F\x98\x80|\xE4\xB8\xAD|e\xCC\x81|q\xCC\x81|");
  d.console->Flush();
  auto ch = [&](int x) { return static_cast<char32_t>(d.device->Cell(x, 2).Char.UnicodeChar); };
  EXPECT_EQ(ch(0), 0xFFFDu);  // in its two cells: U+FFFD and a blank
  EXPECT_EQ(ch(1), U' ');
  // The replacement is a narrow character followed by a blank, so it must not be marked as half of
  // a wide one.
  EXPECT_FALSE(d.device->Cell(0, 2).Attributes & COMMON_LVB_LEADING_BYTE);
  EXPECT_EQ(ch(2), U'|');
  // A wide character stands in both of its cells, told apart by the leading and trailing flags.
  EXPECT_EQ(ch(3), 0x4E2Du);
  EXPECT_EQ(ch(4), 0x4E2Du);
  EXPECT_TRUE(d.device->Cell(3, 2).Attributes & COMMON_LVB_LEADING_BYTE);
  EXPECT_TRUE(d.device->Cell(4, 2).Attributes & COMMON_LVB_TRAILING_BYTE);
  EXPECT_EQ(ch(5), U'|');
  EXPECT_EQ(ch(6), 0xE9u);
  EXPECT_EQ(ch(7), U'|');
  EXPECT_EQ(ch(8), U'q');
  EXPECT_EQ(ch(9), U'|');
}

TEST(WindowsConsoleCells, ScrollingMovesTheWindowAndKeepsTheRowsRight) {
  OnDevice d(80, 5, 1, 4);
  d.console->Write("eins\r\nzwei\r\ndrei\r\nvier");
  d.console->Flush();
  // The run begins in Y 3 of rows 0 to 4. Four lines would need Y 3 to 6, two more than there are,
  // so "eins" ends up in Y 1.
  EXPECT_EQ(d.device->scrolls, 2);
  EXPECT_EQ(d.device->Row(1), L"eins");
  EXPECT_EQ(d.device->Row(2), L"zwei");
  EXPECT_EQ(d.device->Row(3), L"drei");
  EXPECT_EQ(d.device->Row(4), L"vier");
}

TEST(WindowsConsoleCells, CursorShapeAndBell) {
  OnDevice d;
  d.console->ShowCursor(false);
  d.console->Write("\a");
  d.console->Flush();
  EXPECT_FALSE(d.device->cursorVisible);
  EXPECT_EQ(d.device->bells, 1);
  d.console->ShowCursor(true);
  d.console->Flush();
  EXPECT_TRUE(d.device->cursorVisible);
}

TEST(WindowsConsoleKeys, ComeFromTheInputRecords) {
  OnDevice d;
  d.device->Push(Key(VK_DOWN, 0));
  d.device->Push(Key(0, u'ä'));
  d.device->Push(Key('C', 3, LEFT_CTRL_PRESSED));
  // Down takes two reads, 0 and then its scan code. The ä comes as one CP437 byte, since no
  // encoding was set.
  EXPECT_EQ(d.console->ReadKey(), 0);
  EXPECT_EQ(d.console->ReadKey(), kScanDown);
  EXPECT_EQ(d.console->ReadKey(), 0x84);
  EXPECT_EQ(d.console->ReadKey(), kKeyCtrlC);
  EXPECT_THROW(d.console->ReadKey(), TerminalGone);  // no record can come any more
}

TEST(WindowsConsoleSize, ASizeEventDrawsTheRowsAgainAndGivesTheResizeKey) {
  OnDevice d(80, 25, 1, 3);
  d.console->Write("erste Zeile\r\nzweite");
  d.device->PushResize(60, 20);
  d.device->Push(Key('X', 'x'));
  // The resize is reported like an extended key, 0 and then kScanResize, ahead of the x that was
  // queued behind it.
  EXPECT_EQ(d.console->ReadKey(), 0);
  EXPECT_EQ(d.console->ReadKey(), kScanResize);
  EXPECT_EQ(d.console->Columns(), 60);
  EXPECT_EQ(d.console->Rows(), 20);
  // The window was blank after the change: the run's rows are there again.
  EXPECT_EQ(d.device->Row(2), L"erste Zeile");
  EXPECT_EQ(d.device->Row(3), L"zweite");
  EXPECT_EQ(d.console->ReadKey(), 'x');
}

TEST(WindowsConsoleSize, ASizeChangeWithoutAnEventIsSeenWhileWaiting) {
  OnDevice d(80, 25, 1, 3);
  d.console->Write("erste Zeile\r\nzweite");
  // Handled inside WaitInput, which then returns false: the console has to compare the window's
  // size itself after a wait that ran out.
  d.device->ChangeQuietly(60, 20);
  d.device->Push(Key('X', 'x'));
  EXPECT_EQ(d.console->ReadKey(), 0);
  EXPECT_EQ(d.console->ReadKey(), kScanResize);
  EXPECT_EQ(d.console->Columns(), 60);
  EXPECT_EQ(d.console->Rows(), 20);
  EXPECT_EQ(d.device->Row(2), L"erste Zeile");
  EXPECT_EQ(d.device->Row(3), L"zweite");
  EXPECT_EQ(d.console->ReadKey(), 'x');
  // The event that a console sends after the change draws nothing again.
  const std::size_t writes = d.device->writes.size();
  d.device->PushResize(60, 20);
  d.device->Push(Key('Y', 'y'));
  EXPECT_EQ(d.console->ReadKey(), 'y');
  // The writes are counted rather than the rows compared, because the device blanks itself on this
  // event even though the size is the same.
  EXPECT_EQ(d.device->writes.size(), writes);
}

TEST(WindowsConsoleSize, TooNarrowWithoutAnEventAndBackAgain) {
  OnDevice d(80, 25, 1, 3);
  d.console->SetNarrowNotice("zu schmal", "schmal");
  d.console->Write("erste Zeile");
  d.device->ChangeQuietly(30, 25);
  d.device->Push(Key('X', 'x'));
  d.device->ChangeQuietly(80, 25);
  EXPECT_EQ(d.console->ReadKey(), 0);
  // By now the console has gone through all three entries: the row could be drawn again only after
  // the change back to 80 columns, and the x taken before that was held back.
  EXPECT_EQ(d.console->ReadKey(), kScanResize);
  EXPECT_EQ(d.device->Row(2), L"erste Zeile");
  EXPECT_EQ(d.console->ReadKey(), 'x');  // pressed while narrow, acts now
}

TEST(WindowsConsoleSize, AWindowScrolledInItsBufferIsLeftAsItIs) {
  OnDevice d(80, 25, 1, 3);
  d.console->Write("erste Zeile");
  // Puts out what is pending, so that a write counted later could come only from the wait.
  d.console->Flush();
  const std::size_t writes = d.device->writes.size();
  // 50 rows of the same width: the cells keep their places, and a window of 25 rows with its top
  // at 10 lies within them.
  d.device->buffer.resize(80 * 50);  // a buffer taller than its window
  d.device->ChangeQuietly(80, 25, 10);
  d.device->Push(Key('X', 'x'));
  EXPECT_EQ(d.console->ReadKey(), 'x');
  EXPECT_EQ(d.device->writes.size(), writes);
  EXPECT_EQ(d.console->Rows(), 25);
}

TEST(WindowsConsoleSize, TooNarrowShowsTheNoticeAndKeysWait) {
  OnDevice d(80, 25, 1, 3);
  d.console->SetNarrowNotice("zu schmal", "schmal");
  d.console->Write("erste Zeile");
  // The same course as in the test without events, but here the new sizes arrive as records
  // through ReadInput.
  d.device->PushResize(30, 25);
  d.device->Push(Key('X', 'x'));
  d.device->PushResize(80, 25);
  EXPECT_EQ(d.console->ReadKey(), 0);
  EXPECT_EQ(d.console->ReadKey(), kScanResize);
  EXPECT_EQ(d.device->Row(2), L"erste Zeile");
  EXPECT_EQ(d.console->ReadKey(), 'x');  // pressed while narrow, acts now
}

TEST(WindowsConsoleSize, TheNoticeStandsWhereTheRunBegan) {
  OnDevice d(80, 25, 1, 3);
  d.console->SetNarrowNotice("zu schmal", "schmal");
  d.console->Write("erste Zeile");
  d.device->PushResize(30, 25);
  // The input ends while the window is narrow, so ReadKey throws, but the notice has been drawn by
  // then. The console stays usable for the second round below.
  EXPECT_THROW(d.console->ReadKey(), TerminalGone);
  EXPECT_EQ(d.device->Row(2), L"zu schmal");
  // "zu schmal" has 9 characters and does not fit in 8 columns, so the shorter notice with its 6
  // is taken.
  d.device->PushResize(8, 25);
  EXPECT_THROW(d.console->ReadKey(), TerminalGone);
  EXPECT_EQ(d.device->Row(2), L"schmal");
}

TEST(WindowsConsoleEnds, RestoreOnceAndPlainTextAfterARelease) {
  OnDevice d;
  d.console->Write("abc");
  d.console->Release();
  EXPECT_EQ(d.device->restores, 1);
  // No Flush came before: Release itself puts out the pending cells.
  EXPECT_EQ(d.device->Row(2), L"abc");
  // After the release text no longer goes into cells but through WriteText, with \n turned into
  // \r\n.
  d.console->Write("Hilfe\n");
  d.console->Restore();
  EXPECT_EQ(d.device->restores, 1);
  EXPECT_EQ(d.device->plain, L"Hilfe\r\n");
}

}  // namespace
}  // namespace bausatz::testing

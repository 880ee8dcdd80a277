// The console routines: erasing lines above the cursor, key prompts, line
// input and single cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// Remembers whether the cursor showed at each key read.
class WatchingConsole : public MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  std::vector<bool> cursorAtRead;

 protected:
  int NextKey() override {
    // The state is noted before the key is fetched, once per read, so a test that compares the
    // whole list also checks how many reads there were.
    cursorAtRead.push_back(CursorVisible());
    return MemoryConsole::NextKey();
  }
};

struct Screen {
  Screen() : run(console, 1u << 20) {}
  // Rows 1 to 12 full of letters: row r holds 80 times 'a' + r - 1.
  void Fill() {
    for (int r = 1; r <= 12; ++r) {
      console.GotoXY(1, r);
      WriteText(run, std::string(80, static_cast<char>('a' + r - 1)));
    }
  }
  std::string Row(int r) const { return console.RowUtf8(r); }
  // Must stay before run: members are built in the order of declaration, and run is built from
  // console.
  WatchingConsole console;
  bausatz::Run run;
};

// Same formula as in Fill; the two must change together. Row 9 gives 'i', the letter the table
// below spells out.
std::string Full(int r) { return std::string(80, static_cast<char>('a' + r - 1)); }

struct EraseCase {
  const char* what;
  int fromRow;
  std::uint16_t count;
  // Number of characters kept at the left of each row; 0 and 255 clear whole rows, 79 and 200
  // clear nothing.
  std::uint8_t column;
  std::vector<std::string> rows;  // rows 1 to 11 afterwards; "*" stands for the full row
  int endCol, endRow;
};

TEST(FrameEraseLinesUp, TakesBackLinesAboveTheCursor) {
  const std::string star = "*";
  // From row 10 a count of 2 clears rows 9 and 8 and leaves the cursor on row 8, behind the
  // characters kept. With nothing to clear at column 79 the cursor still climbs, 3 rows to row 7,
  // and goes to column 1. The climb ends at row 1. On row 1 or with count 0 the cursor does not
  // move at all, which its starting column 7 shows.
  const EraseCase cases[] = {
      {"two whole rows", 10, 2, 0, {"*", "*", "*", "*", "*", "*", "*", "", "", "*", "*"}, 1, 8},
      {"255 is 0", 10, 2, 255, {"*", "*", "*", "*", "*", "*", "*", "", "", "*", "*"}, 1, 8},
      {"keeps 4 characters", 10, 1, 4, {"*", "*", "*", "*", "*", "*", "*", "*", "iiii", "*", "*"}, 5, 9},
      {"keeps 78", 10, 1, 78, {"*", "*", "*", "*", "*", "*", "*", "*", std::string(78, 'i'), "*", "*"}, 79, 9},
      {"column 79 clears nothing", 10, 3, 79, {"*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*"}, 1, 7},
      {"column 200 clears nothing", 10, 1, 200, {"*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*"}, 1, 9},
      {"stops at row 1", 3, 5, 0, {"", "", "*", "*", "*", "*", "*", "*", "*", "*", "*"}, 1, 1},
      {"row 1 does nothing", 1, 3, 0, {"*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*"}, 7, 1},
      {"count 0 does nothing", 10, 0, 0, {"*", "*", "*", "*", "*", "*", "*", "*", "*", "*", "*"}, 7, 10},
  };
  for (const EraseCase& c : cases) {
    Screen s;
    s.Fill();
    s.console.GotoXY(7, c.fromRow);
    EraseLinesUp(s.run, c.count, c.column);
    for (int r = 1; r <= 11; ++r) {
      const std::string& want = c.rows[static_cast<std::size_t>(r - 1)];
      EXPECT_EQ(s.Row(r), want == star ? Full(r) : want) << c.what << ", row " << r;
    }
    EXPECT_EQ(s.console.WhereX(), c.endCol) << c.what;
    EXPECT_EQ(s.console.WhereY(), c.endRow) << c.what;
  }
}

TEST(FrameEraseLinesUp, ClearsInTheCurrentAttribute) {
  Screen s;
  s.Fill();
  s.console.GotoXY(1, 5);
  SetTextAttr(s.run, 0x1F);
  EraseLinesUp(s.run, 1, 0);
  for (int col : {1, 40, 80}) EXPECT_EQ(s.console.At(col, 4).attr, 0x1F) << col;
}

TEST(FramePromptKey, CtrlCAsksOnThePromptsRowAndNGivesTheRedraw) {
  const std::string question = StoredTail(texts::kCancelQuestion, texts::kCancelQuestionKey);
  for (int answer : std::vector<int>{'N', 'n', kKeyEsc}) {
    Screen s;
    s.console.GotoXY(1, 4);
    WriteText(s.run, "Vorher ");
    s.console.RecordScreens();
    // The first Ctrl-C raises the question; 'x' and a second Ctrl-C are no answer and leave it
    // standing; then N, n or Esc declines. That makes four reads, the first under the prompt and
    // three under the question.
    for (int k : std::vector<int>{kKeyCtrlC, 'x', kKeyCtrlC, answer}) s.console.PushKey(k);
    // A declined question looks to the caller like a key without a character: 0 now, and
    // kScanResize from the next ReadKey.
    EXPECT_EQ(PromptKey(s.run, "W"), 0) << answer;
    EXPECT_TRUE(ResizeKeyPending(s.run)) << answer;  // the caller draws its part again
    ASSERT_EQ(s.console.ScreensAtReads().size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
      EXPECT_EQ(s.console.ScreensAtReads()[i], "\n\n\n" + question) << answer;  // on the prompt's row
    EXPECT_EQ(s.Row(4), "") << answer;
    EXPECT_EQ(s.console.WhereX(), 1) << answer;
    EXPECT_EQ(s.console.WhereY(), 4) << answer;
    EXPECT_EQ(ReadKey(s.run), kScanResize) << answer;
  }
  Screen s;
  for (int k : std::vector<int>{kKeyCtrlC, 'j'}) s.console.PushKey(k);
  EXPECT_THROW(PromptKey(s.run, "W"), RunCancelled);
}

struct PromptCase {
  const char* what;
  std::vector<int> keys;  // as the console delivers them
  unsigned char result;
};

// Letters a to z are upcased; bytes above 127, such as 0x84 for ä, come back unchanged, and a key
// without a character gives 0.
TEST(FramePromptKey, GivesTheKeyUpcasedAndClearsThePromptsRow) {
  const PromptCase cases[] = {
      {"a", {'a'}, 'A'},     {"z", {'z'}, 'Z'},         {"capital", {'Q'}, 'Q'},
      {"digit", {'7'}, '7'}, {"ä stays", {0x84}, 0x84}, {"ß stays", {0xE1}, 0xE1},
      {"Esc", {0x1B}, 0x1B}, {"Enter", {0x0D}, 0x0D},   {"cursor up", {kExtendedKey | kScanUp}, 0},
  };
  for (const PromptCase& c : cases) {
    Screen s;
    s.console.GotoXY(1, 4);
    WriteText(s.run, "Vorher ");
    for (int k : c.keys) s.console.PushKey(k);
    EXPECT_EQ(PromptKey(s.run, "W"), c.result) << c.what;
    // The transcript keeps what was written, so it shows the prompt and no line end, although the
    // row, "Vorher " included, is cleared afterwards.
    EXPECT_EQ(s.console.Transcript(), "Vorher W") << c.what;
    EXPECT_EQ(s.Row(4), "") << c.what;
    EXPECT_EQ(s.console.WhereX(), 1) << c.what;
    EXPECT_EQ(s.console.WhereY(), 4) << c.what;
  }
}

TEST(FramePromptKey, ScanCodeOfAKeyWithoutCharacterComesWithTheNextRead) {
  Screen s;
  s.console.PushExtended(kScanUp);
  s.console.PushExtended(kScanRight);
  s.console.PushKeys("x");
  EXPECT_EQ(PromptKey(s.run, "?"), 0);
  EXPECT_EQ(ReadKey(s.run), 0x48);
  EXPECT_EQ(PromptKey(s.run, "?"), 0);
  EXPECT_EQ(ReadKey(s.run), 0x4D);
  // Each extended key took two reads, 0 and then its scan code; an 'X' here shows that nothing was
  // left over from them.
  EXPECT_EQ(PromptKey(s.run, "?"), 'X');
}

TEST(FramePromptKey, StoredPromptIsDecodedWithoutLineEnd) {
  Screen s;
  s.console.PushKeys("j");
  EXPECT_EQ(PromptKey(s.run, texts::kKeyWaitPrompt, texts::kKeyWaitPromptKey), 'J');
  Screen plain;
  UnscrambleText(plain.run, texts::kKeyWaitPrompt, texts::kKeyWaitPromptKey, ToConsoleText);
  // Without this the comparison below would also pass with two empty transcripts.
  EXPECT_FALSE(plain.console.Transcript().empty());
  EXPECT_EQ(s.console.Transcript(), plain.console.Transcript());
  EXPECT_EQ(s.Row(1), "");
  EXPECT_EQ(s.console.WhereY(), 1) << "no line end";
}

TEST(FrameWaitForKey, TakesOneKeyAndShowsNoCursor) {
  Screen s;
  s.console.ShowCursor(false);
  s.console.PushKeys("ab");
  WaitForKey(s.run);
  EXPECT_EQ(s.console.KeysLeft(), 1u);
  EXPECT_EQ(s.console.cursorAtRead, std::vector<bool>{false});
  EXPECT_EQ(s.Row(1), "");
}

TEST(FrameWaitForKey, TakesAnExtendedKeyWhole) {
  Screen s;
  s.console.PushExtended(0x41);  // F7: its scan code is the code of 'A'
  s.console.PushKeys("b");
  WaitForKey(s.run);
  EXPECT_EQ(s.console.PendingScan(), -1);
  // Had the first half of the key alone been taken, the leftover 0x41 would come out of this read
  // in place of the 'B'.
  EXPECT_EQ(ReadKey(s.run), 'B');
}

struct LineCountCase {
  std::uint8_t width;
  std::size_t typed;
  int added;
};

TEST(FrameReadInputLine, CountsOneLineOrTwoWhenTheTextIsWiderThanTheRoom) {
  // The prompt has 79 - width characters, so prompt and text fill 79 columns when the text is as
  // long as width. With 69, 10 + 69 = 79 is one line and 10 + 70 = 80 is two. Width 0 leaves a
  // prompt of 79, and a single letter reaches 80. 126 letters without a prompt still fit in two
  // rows.
  const LineCountCase cases[] = {
      {69, 0, 1}, {69, 69, 1}, {69, 70, 2}, {79, 79, 1}, {79, 80, 2}, {0, 1, 2}, {79, 126, 2},
  };
  for (const LineCountCase& c : cases) {
    Screen s;
    s.console.PushKeys(std::string(c.typed, 'x') + "\r");
    Str255 text;
    // Starts above 0 to show that the lines are added to the count, not stored in it.
    std::uint64_t count = 3;
    ReadInputLine(s.run, text, c.width, count, std::string(79 - c.width, 'p'));  // counted as written
    EXPECT_EQ(text.size(), c.typed);
    EXPECT_EQ(count, 3 + c.added) << int(c.width) << " / " << c.typed;
  }
}

struct EditCase {
  const char* what;
  std::vector<int> keys;
  std::string text;  // UTF-8
};

TEST(FrameReadInputLine, EditsWithBackspaceAndEsc) {
  const EditCase cases[] = {
      {"plain", {'H', 'a', 'l', 'l', 'o'}, "Hallo"},
      {"umlauts", {0x84, 0xE1}, "äß"},
      {"backspace", {'a', 'b', 'c', 0x08, 'd'}, "abd"},
      {"backspace on nothing", {0x08, 0x08, 'a'}, "a"},
      {"esc clears", {'a', 'b', 'c', 0x1B, 'x', 'y'}, "xy"},
      {"control codes ignored", {'a', 0x09, 0x01, 0x7F, 'b'}, "ab"},
      {"extended keys ignored", {'a', kExtendedKey | kScanLeft, kExtendedKey | kScanDel, 'b'}, "ab"},
  };
  for (const EditCase& c : cases) {
    Screen s;
    // Column 11 is where a prompt of 79 - 69 = 10 characters would have ended.
    s.console.GotoXY(11, 5);
    for (int k : c.keys) s.console.PushKey(k);
    s.console.PushKey(0x0D);
    Str255 text;
    std::uint64_t count = 0;
    ReadInputLine(s.run, text, 69, count);
    EXPECT_EQ(Utf(text.str()), c.text) << c.what;
    EXPECT_EQ(s.Row(5), std::string(10, ' ') + c.text) << c.what << ": the screen shows the text";
    EXPECT_EQ(s.console.WhereX(), 1) << c.what;
    EXPECT_EQ(s.console.WhereY(), 6) << c.what;
  }
}

TEST(FrameReadInputLine, BackspaceStepsBackAcrossTheRowStart) {
  Screen s;
  s.console.GotoXY(1, 5);
  // 80 letters fill row 5 and the 81st stands on row 6. The first backspace takes that one, the
  // second has to go back up and clear column 80, leaving 79. The count is 1 because it follows
  // the final text, not its widest state.
  s.console.PushKeys(std::string(81, 'x') + "\b\b\r");
  Str255 text;
  std::uint64_t count = 0;
  ReadInputLine(s.run, text, 79, count);
  EXPECT_EQ(text.size(), 79u);
  EXPECT_EQ(s.Row(5), std::string(79, 'x'));
  EXPECT_EQ(s.Row(6), "");
  EXPECT_EQ(count, 1);
}

TEST(FrameReadInputLine, StoresAtMost126Characters) {
  Screen s;
  std::string typed;
  // The running alphabet makes a lost or doubled character visible, which a row of equal letters
  // would hide.
  for (int i = 0; i < 130; ++i) typed += static_cast<char>('a' + i % 26);
  s.console.PushKeys(typed + "\r");
  Str255 text;
  std::uint64_t count = 0;
  ReadInputLine(s.run, text, 79, count);
  EXPECT_EQ(text.str(), typed.substr(0, 126));
  EXPECT_EQ(s.Row(1) + s.Row(2), typed.substr(0, 126)) << "ignored characters are not echoed";
}

TEST(FrameReadInputLine, ShowsTheCursorOnlyWhileTyping) {
  Screen s;
  s.console.ShowCursor(false);
  s.console.PushKeys("ab\r");
  Str255 text;
  std::uint64_t count = 0;
  ReadInputLine(s.run, text, 79, count);
  EXPECT_EQ(s.console.cursorAtRead, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(s.console.CursorVisible());
}

// The keys run out before Enter: the line ends as if it had been pressed, keeps "ab", counts its
// row and leaves the cursor hidden.
TEST(FrameReadInputLine, EndsWithTheTextSoFarWhenNoKeyCanCome) {
  Screen s;
  s.console.PushKeys("ab");
  Str255 text;
  std::uint64_t count = 0;
  ReadInputLine(s.run, text, 79, count);
  EXPECT_EQ(text.str(), "ab");
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(s.console.CursorVisible());
}

TEST(FrameWriteCell, WritesTheGlyphAndMovesRightWithoutWrapOrScroll) {
  Screen s;
  const int bottom = s.console.Rows();
  s.console.GotoXY(80, bottom);
  WriteText(s.run, "");
  WriteCell(s.run, 0x11);
  EXPECT_EQ(s.console.At(80, bottom).ch, U'\u25C4') << "the cell holds the glyph of 11 hex";
  EXPECT_EQ(s.console.WhereX(), 81) << "past the last column";
  EXPECT_EQ(s.console.WhereY(), bottom) << "no scrolling";
  EXPECT_EQ(s.Row(bottom), std::string(79, ' ') + "◄");
}

TEST(FrameWriteCell, ShowsControlCodesAsGlyphs) {
  Screen s;
  s.console.GotoXY(5, 3);
  SetTextAttr(s.run, 0x70);
  // Written as text, 0x0A and 0x0D would move the cursor; as cells each code takes one column, 5 +
  // 4 = 9.
  for (unsigned char c : {0x0A, 0x0D, 0x18, 0x1B}) WriteCell(s.run, c);
  EXPECT_EQ(s.Row(3), "    ◙♪↑←");
  EXPECT_EQ(s.console.At(5, 3).attr, 0x70);
  EXPECT_EQ(s.console.WhereX(), 9);
  EXPECT_EQ(s.console.WhereY(), 3);
}

TEST(FrameWriteLine, EndsTheLineAndWrapsAtColumn80) {
  Screen s;
  WriteLine(s.run, "");
  EXPECT_EQ(s.console.WhereY(), 2);
  // 80 letters fill row 2, the remaining 5 go to row 3, and the line end moves to row 4.
  WriteLine(s.run, std::string(85, 'x'));
  EXPECT_EQ(s.Row(2), std::string(80, 'x'));
  EXPECT_EQ(s.Row(3), "xxxxx");
  EXPECT_EQ(s.console.WhereX(), 1);
  EXPECT_EQ(s.console.WhereY(), 4);
}

}  // namespace
}  // namespace bausatz::testing

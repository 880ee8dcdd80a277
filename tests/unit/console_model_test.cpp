// The console's grid model: its width, the row marks that count rows
// across scrolling, the rows it owns, and the new layout after a resize.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

TEST(ConsoleModel, TakesTheDevicesWidthUpTo80) {
  const std::pair<int, int> cases[] = {{0, 80}, {-3, 80}, {40, 40}, {79, 79}, {80, 80}, {132, 80}};
  for (auto [device, model] : cases) EXPECT_EQ(MemoryConsole(25, kDefaultAttr, device).Columns(), model) << device;
}

TEST(ConsoleModel, WrapsAtItsWidthAndPutsACellPastTheEdgeOnTheNextRow) {
  MemoryConsole con(5, kDefaultAttr, 40);
  con.Write(std::string(45, 'x'));
  EXPECT_EQ(con.RowUtf8(1), std::string(40, 'x'));
  EXPECT_EQ(con.RowUtf8(2), "xxxxx");
  con.GotoXY(40, 3);
  con.PutCell('a');
  EXPECT_EQ(con.WhereX(), 41) << "past the last column, no wrap";
  EXPECT_EQ(con.WhereY(), 3);
  con.PutCell('b');
  EXPECT_EQ(con.RowUtf8(4), "b");
  EXPECT_EQ(con.WhereX(), 2);
}

TEST(ConsoleModel, MarksCountRowsWhateverScrolled) {
  MemoryConsole con(3);
  std::int64_t start = con.LineMark();
  con.Write("a\r\nb\r\nc\r\nd\r\n");  // two rows scrolled off
  EXPECT_EQ(con.LineMark() - start, 4);
  EXPECT_EQ(con.WhereY(), 3);
  con.GotoXY(1, 1);
  EXPECT_EQ(con.LineMark() - start, 2);
  EXPECT_EQ(con.LineStartMark(), con.LineMark());
  con.Write(std::string(85, 'x'));  // wrapped: the line began a row up
  EXPECT_EQ(con.LineMark() - con.LineStartMark(), 1);
}

TEST(ConsoleModel, OwnsTheRowsFromWhereItWroteFirst) {
  MemoryConsole con(4);
  con.GotoXY(1, 3);
  EXPECT_EQ(con.OwnedTop(), 1) << "a fresh screen from its top";
  con.Write("x");
  EXPECT_EQ(con.OwnedTop(), 1);
  con.Write("\r\n\r\n\r\n");  // scrolls twice
  EXPECT_EQ(con.RowUsed(1), 1);
  EXPECT_EQ(con.RowUtf8(1), "x");
}

// The browse prompt written on a row where a column block's row stood
// (cleared from its column) ends at the last column without a "»".
TEST(ConsoleModel, TextFromARowsStartMakesItAPlainRow) {
  MemoryConsole con(3);
  con.WriteRow("Links", 1, false, RowEdge::Block);
  con.WriteRow("Rechts", 41, false, RowEdge::Block);
  con.ClearRowFrom(41, 1);
  con.GotoXY(1, 1);
  con.Write(std::string(80, 'x'));
  EXPECT_EQ(con.RowUtf8(1), std::string(80, 'x'));
  con.GotoXY(1, 3);
  con.WriteRow(std::string(79, 'y'), 1, false, RowEdge::Block);
  EXPECT_EQ(con.RowUtf8(3), std::string(79, 'y') + "»") << "a block row keeps its edge";
}

struct RelayoutCase {
  const char* what;
  int columns, rows, cursorRow;
  std::vector<std::string> screen;  // rows 1..n afterwards
};

// Rows 1 to 4: 80 a, 59 b, 60 c, 10 d; the cursor on row 4.
TEST(ConsoleModel, ANewSizeCutsWiderRowsAndMovesTheGridWithTheCursor) {
  const std::string a80(80, 'a'), b59(59, 'b'), c60(60, 'c'), d10(10, 'd');
  const RelayoutCase cases[] = {
      {"narrower", 60, 6, 4, {std::string(59, 'a') + "»", b59, c60, d10, "", ""}},
      {"wider keeps 80", 132, 6, 4, {a80, b59, c60, d10, "", ""}},
      {"fewer rows drop the top", 80, 2, 2, {c60, d10}},
      {"the cursor lower", 80, 6, 6, {"", "", a80, b59, c60, d10}},
      {"40 columns",
       40,
       4,
       4,
       {std::string(39, 'a') + "»", std::string(39, 'b') + "»", std::string(39, 'c') + "»", d10}},
  };
  for (const RelayoutCase& c : cases) {
    struct Grid : MemoryConsole {
      using Console::Relayout;
      using MemoryConsole::MemoryConsole;
    } con(6);
    for (const std::string& row : {a80, b59, c60, d10}) con.Write(row + (row.size() < 80 ? "\r\n" : ""));
    con.GotoXY(5, 4);
    std::int64_t mark = con.LineMark();
    con.Relayout(c.columns, c.rows, c.cursorRow);
    std::vector<std::string> rows;
    for (int r = 1; r <= con.Rows(); ++r) rows.push_back(con.RowUtf8(r));
    EXPECT_EQ(rows, c.screen) << c.what;
    EXPECT_EQ(con.WhereY(), c.cursorRow) << c.what;
    EXPECT_EQ(con.LineMark(), mark) << c.what << ": no row gained or lost";
  }
}

struct Screen {
  explicit Screen(int columns) : console(10, kDefaultAttr, columns), run(console, 1u << 20) {}
  MemoryConsole console;
  bausatz::Run run;
};

TEST(ConsoleModel, AWrappedPromptIsTakenBackWhole) {
  Screen s(40);
  s.console.GotoXY(1, 3);
  WriteLine(s.run, "oben");
  s.console.PushKeys("x");
  EXPECT_EQ(PromptKey(s.run, std::string(70, 'p')), 'X');
  EXPECT_EQ(s.console.RowUtf8(3), "oben");
  EXPECT_EQ(s.console.RowUtf8(4), "");
  EXPECT_EQ(s.console.RowUtf8(5), "");
  EXPECT_EQ(s.console.WhereX(), 1);
  EXPECT_EQ(s.console.WhereY(), 4);
}

// Split at blanks, empty parts dropped.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c != ' ' && c != '\n') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

TEST(ConsoleModel, MessagesAndPromptsWrapBeforeAWord) {
  const std::string message =
      "DOS-Fehler #13 (keine Berechtigung): Datei \"/tmp/ein/ordner/BRIEF.TXT\" kann nicht "
      "ge\x94"
      "ffnet werden! Bausteine schreiben";
  for (int width = kMinColumns; width <= kScreenColumns; ++width) {
    Screen s(width);
    WriteLine(s.run, message);
    std::string rows;
    for (int r = 1; r <= 10; ++r) rows += s.console.RowText(r) + "\n";
    // Every word stands whole on one row.
    EXPECT_EQ(Words(rows), Words(message)) << width << "\n" << rows;
  }
  // A word wider than the screen is cut where the row ends.
  Screen s(40);
  WriteLine(s.run, "Datei " + std::string(50, 'x'));
  EXPECT_EQ(s.console.RowText(1), "Datei " + std::string(34, 'x'));
  EXPECT_EQ(s.console.RowText(2), std::string(16, 'x'));
}

TEST(ConsoleModel, TheLineCountFollowsTheWidth) {
  struct Case {
    int columns;
    std::uint8_t width;
    std::size_t typed;
    int added;
  };
  const Case cases[] = {{40, 69, 29, 1},  {40, 69, 30, 2}, {40, 69, 69, 2}, {40, 69, 70, 3},
                        {40, 79, 126, 4}, {60, 79, 60, 2}, {80, 69, 70, 2}};
  for (const Case& c : cases) {
    Screen s(c.columns);
    s.console.PushKeys(std::string(c.typed, 'x') + "\r");
    Str255 text;
    std::uint64_t count = 0;
    // The rows are counted as written: behind a prompt of 79 - width.
    ReadInputLine(s.run, text, c.width, count, std::string(79 - c.width, 'p'));
    EXPECT_EQ(count, static_cast<std::uint64_t>(c.added)) << c.columns << " / " << int(c.width) << " / " << c.typed;
  }
}

TEST(ConsoleModel, EraseLinesUpKeepsTheColumnsOfANarrowScreen) {
  Screen s(40);
  for (int r = 1; r <= 3; ++r) {
    s.console.GotoXY(1, r);
    WriteText(s.run, std::string(39, 'k'));
  }
  s.console.GotoXY(1, 4);
  EraseLinesUp(s.run, 1, 39);  // the first column to clear would be the last: nothing cleared
  EXPECT_EQ(s.console.RowUtf8(3), std::string(39, 'k'));
  EraseLinesUp(s.run, 1, 10);
  EXPECT_EQ(s.console.RowUtf8(2), std::string(10, 'k'));
}

}  // namespace
}  // namespace bausatz::testing

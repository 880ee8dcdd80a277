// How a block's lines look on the screen (cut at the screen's edge, the
// continuation mark, tabs, the block's column, the highlight of a preview)
// and that the file gets them unchanged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

std::vector<std::string> SplitRows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// The screen rows below the header line of A.TXT.
std::vector<std::string> RowsAfterHeader(const TestRun& t) {
  std::vector<std::string> rows = SplitRows(t.Screen());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].starts_with("Datei \"A.TXT\"")) return {rows.begin() + static_cast<long>(i) + 1, rows.end()};
  return {};
}

std::string Abc(std::size_t n) {
  std::string s;
  while (s.size() < n) s += static_cast<char>('a' + s.size() % 26);
  return s;
}

struct LineCase {
  const char* what;
  const char* marker;   // the block's marker line
  std::string line;     // its one line, code page 437
  std::string shown;    // the screen row, UTF-8
  std::string written;  // the file's line
};

TEST(WriteBlock, LongLinesTabsAndColumnsOnScreenAndInTheFile) {
  const std::string x79(79, 'x');
  const LineCase cases[] = {
      {"100 characters", "_!", std::string(100, 'x'), x79 + "»", std::string(100, 'x')},
      {"exactly 79", "_!", x79, x79 + "»", x79},
      {"78 end normally", "_!", std::string(78, 'x'), std::string(78, 'x'), std::string(78, 'x')},
      {"column 30 shows 49", "_! +30", Abc(60), std::string(30, ' ') + Abc(49) + "»", std::string(30, ' ') + Abc(60)},
      {"column 30, short line", "_! +30", "kurz", std::string(30, ' ') + "kurz", std::string(30, ' ') + "kurz"},
      {"column 250 shows nothing", "_! +250", "weg", std::string(79, ' ') + "»", std::string(250, ' ') + "weg"},
      {"a tab is eight spaces", "_!", "ein\tWort", "ein        Wort", "ein\tWort"},
      {"tabs count before the cut", "_!", "\t\t" + std::string(70, 'y'),
       std::string(16, ' ') + std::string(63, 'y') + "»", "\t\t" + std::string(70, 'y')},
  };
  for (const LineCase& c : cases) {
    const std::string definition = "a.txt\r\n" + std::string(c.marker) + "\r\n" + c.line + "\r\n_!\r\nEnde\r\n";
    TestRun screen;
    screen.dir.Write("test.dat", definition);
    screen.Key(' ');
    screen.Start({screen.dir.File("test.dat"), "/K", "/B"});
    std::vector<std::string> rows = RowsAfterHeader(screen);
    ASSERT_GE(rows.size(), 2u) << c.what << "\n" << screen.Screen();
    EXPECT_EQ(rows[0], c.shown) << c.what;
    EXPECT_EQ(rows[1], "Ende") << c.what;  // the mark took the cursor to the next row

    TestRun file;
    file.dir.Write("test.dat", definition);
    file.Start({file.dir.File("test.dat"), "/K"});
    EXPECT_EQ(file.dir.Read("a.txt"), c.written + "\r\nEnde\r\n") << c.what;
  }
}

TEST(WriteBlock, ScreenOnlyCreatesNoFileAndKeepsTheScreen) {
  TestRun t;
  t.dir.Write("test.dat", "a.txt\r\n_!\r\neins\r\nzwei\r\n");
  t.Key(' ');
  t.Start({t.dir.File("test.dat"), "/K", "/B"});
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_FALSE(t.dir.Exists("a.txt"));
  EXPECT_EQ(RowsAfterHeader(t), (std::vector<std::string>{"eins", "zwei"}));
}

// A block for the direct calls below.
struct Direct {
  Direct() : run(console, 1u << 20) {
    entry.interactiveMark = '#';
    SetCurrentFile(run, entry);
    AppendBlock(StoreOf(run), entry, true);
    AppendBlockLine(StoreOf(run), entry, StoreText(StoreOf(run), "erste"));
    AppendBlockLine(StoreOf(run), entry, StoreText(StoreOf(run), "zweite"));
    AppendBlock(StoreOf(run), entry, true);  // a block without lines
    console.GotoXY(1, 5);
  }
  MemoryConsole console;
  Run run;
  OutputFileEntry entry;
};

TEST(WriteBlock, PreviewIsHighlightedAndChangesNoColumnState) {
  Direct d;
  auto& o = OutputOf(d.run);
  o.GroupColumn = 10;
  o.RowHeight = 4;
  o.NextColumn = 7;
  o.FileScreenLines = 9;
  WriteBlock(d.run, BlockLines(d.entry, 0), true, true);
  EXPECT_EQ(d.console.RowUtf8(5), std::string(10, ' ') + "erste");
  EXPECT_EQ(d.console.RowUtf8(6), std::string(10, ' ') + "zweite");
  EXPECT_EQ(d.console.At(11, 5).attr, HighlightAttr(d.run));
  EXPECT_EQ(d.console.At(16, 6).attr, HighlightAttr(d.run));
  EXPECT_EQ(d.console.At(17, 6).attr, d.console.StartAttr());  // only the text
  // Padded to the row's height with empty lines, which count as shown.
  EXPECT_EQ(o.BlockLinesShown, 4);
  EXPECT_EQ(d.console.WhereY(), 9);
  EXPECT_EQ(o.RowHeight, 4);
  EXPECT_EQ(o.NextColumn, 7);
  EXPECT_EQ(o.FileScreenLines, 9);
  EXPECT_TRUE(o.PendingColumns.empty());
}

TEST(WriteBlock, BlockWithoutLinesDoesNothing) {
  Direct d;
  auto& o = OutputOf(d.run);
  o.GroupColumn = 10;
  o.RowHeight = 3;
  o.BlockLinesShown = 5;
  WriteBlock(d.run, BlockLines(d.entry, 1), true, true);
  EXPECT_EQ(o.BlockLinesShown, 0);
  EXPECT_EQ(d.console.WhereY(), 5);
  EXPECT_EQ(d.console.WhereX(), 1);
}

}  // namespace
}  // namespace bausatz::testing

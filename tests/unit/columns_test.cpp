// Blocks side by side: the rows the file gets from pending column blocks,
// follow-on columns, where a row of columns ends, skipped column blocks,
// and the same layout on the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Every line gets its CR LF, the last one too, as the files compared with it have.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// The text must not be longer than the width: the difference is unsigned and would wrap to a huge
// count.
std::string Pad(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }
std::string Spaces(std::size_t n) { return std::string(n, ' '); }

// The letter depends on the position, so a line cut at the wrong column ends in the wrong letter:
// cut at 40, it ends in 'n'.
std::string Abc(std::size_t n) {
  std::string s;
  while (s.size() < n) s += static_cast<char>('a' + s.size() % 26);
  return s;
}

struct ColumnCase {
  const char* what;
  std::vector<std::string> sections;  // after the header line a.txt
  std::vector<std::string> file;
};

TEST(Columns, RowsOfTheFile) {
  // A later entry cuts a row at its column: Abc(45) at 0 keeps 40 characters before r1, and c at
  // 10 removes the rest of the a's together with b at 30. A follow-on column begins behind the
  // longest line of the block before it: 10 and 25 characters put "folgt" at 35. The shorter side
  // of a row is filled with spaces, and a row ends at 255, so 250 spaces leave room for five
  // letters.
  const ColumnCase cases[] = {
      {"columns 0 and 40, 3 and 5 lines",
       {"_! +0", Abc(45), "kurz", "mittel", "_! +40", "r1", "r2", "r3", "r4", "r5"},
       {Abc(40) + "r1", Pad("kurz", 40) + "r2", Pad("mittel", 40) + "r3", Spaces(40) + "r4", Spaces(40) + "r5"}},
      {"follow-on after column 10 and 25 characters",
       {"_! +10", "kurz", Abc(25), "_! +", "folgt"},
       {Spaces(10) + Pad("kurz", 25) + "folgt", Spaces(10) + Abc(25)}},
      {"follow-on chain", {"_! +5", "abc", "_! +", "defgh", "_! +", "i"}, {Spaces(5) + "abcdefghi"}},
      {"follow-on first in the file", {"_! +", "a", "_! +", "bb"}, {"abb"}},
      {"first alternative with a column sets the group's", {"_?", "X", "_? +30", "X"}, {Spaces(30) + "X"}},
      {"a block without column ends the row",
       {"_! +0", "links", "_! +20", "rechts", "_!", "Mitte", "_! +0", "neu1", "neu2", "_! +10", "neu3"},
       {Pad("links", 20) + "rechts", "Mitte", Pad("neu1", 10) + "neu3", "neu2"}},
      {"an empty block without column does not", {"_! +0", "a", "_!", "_! +10", "b"}, {Pad("a", 10) + "b"}},
      {"a later entry cuts also below its last line",
       {"_! +0", Abc(30), Abc(30), Abc(30), "_! +20", "R"},
       {Abc(20) + "R", Abc(20), Abc(20)}},
      {"a later entry with a smaller column overwrites",
       {"_! +0", std::string(20, 'a'), "_! +30", "b", "_! +10", "c"},
       {std::string(10, 'a') + "c"}},
      {"rows stop at 255 characters", {"_! +250", "abcdefghij"}, {Spaces(250) + "abcde"}},
  };
  for (const ColumnCase& c : cases) {
    TestRun t;
    // The heading line a.txt is added here, so a case lists only its sections.
    t.dir.Write("test.dat", Join({"a.txt"}) + Join(c.sections));
    t.Start({t.dir.File("test.dat"), "/K"});
    EXPECT_EQ(t.exitCode, 0) << c.what;
    EXPECT_EQ(t.dir.Read("a.txt"), Join(c.file)) << c.what;
  }
}

std::vector<std::string> RowsAfterHeader(const TestRun& t) {
  std::vector<std::string> rows;
  std::istringstream in(t.Screen());
  // Rows count only from the one after the heading; what the screen shows above it is dropped.
  bool seen = false;
  for (std::string row; std::getline(in, row);) {
    // Stands before the test for the heading, so that the heading itself is not among the rows.
    if (seen) rows.push_back(row);
    if (row.starts_with("Datei \"A.TXT\"")) seen = true;
  }
  return rows;
}

TEST(Columns, SideBySideOnTheScreen) {
  TestRun t;
  t.dir.Write("test.dat", Join({"a.txt", "_! +0", Abc(45), "kurz", "mittel", "_! +40", "r1", "r2", "r3", "r4", "r5",
                                "_!", "Ende"}));
  // With /B the run reads a key that the same kind of run without it does not need.
  t.Key(' ');
  t.Start({t.dir.File("test.dat"), "/K", "/B"});
  // The same rows as the first case for the file, and then "Ende" below the taller of the two
  // columns.
  EXPECT_EQ(RowsAfterHeader(t),
            (std::vector<std::string>{Abc(40) + "r1", Pad("kurz", 40) + "r2", Pad("mittel", 40) + "r3",
                                      Spaces(40) + "r4", Spaces(40) + "r5", "Ende"}));
}

// B1 and B2 at column 0, then a block at column 20 of mode #, then one
// without column.
const std::vector<std::string> kSkipped = {"a.txt", "_! +0", "B1", "B2", "_! +20 #", "A1", "_!", "Ende"};

TEST(Columns, SkippedColumnBlockAddsNoEntry) {
  TestRun t;
  t.dir.Write("test.dat", Join(kSkipped));
  t.Key('N');
  t.Start({t.dir.File("test.dat"), "/K"});
  // No spaces up to column 20 either: a skipped block leaves B1 and B2 as if it had never been in
  // the row.
  EXPECT_EQ(t.dir.Read("a.txt"), Join({"B1", "B2", "Ende"}));
  EXPECT_FALSE(t.console.KeysExhausted());
}

TEST(Columns, SkippedColumnBlockKeepsTheRowHeightOnTheScreen) {
  TestRun t;
  t.dir.Write("test.dat", Join(kSkipped));
  // The space is for /B, the N skips the block at column 20.
  t.Type(" N");
  t.Start({t.dir.File("test.dat"), "/K", "/B"});
  // "Ende" must come below B2. The skipped block has one line and the row two, so going by its
  // height alone would put "Ende" over B2.
  EXPECT_EQ(RowsAfterHeader(t), (std::vector<std::string>{"B1", "B2", "Ende"}));
  EXPECT_FALSE(t.console.KeysExhausted());
}

TEST(Columns, SkippedBlockWithoutColumnStillEndsTheRow) {
  TestRun t;
  // "weg" has no column and is skipped with N. If it did not end the row, "neu" at column 0 and R2
  // at 20 would go into the first row and replace L and R.
  t.dir.Write("test.dat", Join({"a.txt", "_! +0", "L", "_! +20", "R", "_! #", "weg", "_! +0", "neu", "_! +20", "R2"}));
  t.Key('N');
  t.Start({t.dir.File("test.dat"), "/K"});
  EXPECT_EQ(t.dir.Read("a.txt"), Join({Pad("L", 20) + "R", Pad("neu", 20) + "R2"}));
  EXPECT_FALSE(t.console.KeysExhausted());
}

}  // namespace
}  // namespace bausatz::testing

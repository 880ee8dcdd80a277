// Counters that a large definition file takes past 8 and 16 bits: line
// numbers, follow-on columns, the position of an output file among
// hundreds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/definition_read.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Builds definition files large enough to carry counters beyond 255 and 65,535 and compares the
// outcome exactly. The first test only reads its file through DefinitionRead and checks the
// report; the others do whole runs through TestRun and check the written file or the screen. Join,
// Abc and ManyFiles produce the input, and Join and Abc the expected text as well. Every table row
// or size gets a fresh run, so no counter carries over from the one before.
TEST(Counters, AnErrorFarDownReportsItsOwnLineNumber) {
  // The values lie around the limits: cut to 16 bits, 65536 would be reported as 0, 65537 as 1,
  // 70000 as 4464 and 140000 as 8928.
  for (int line : {255, 256, 65535, 65536, 65537, 70000, 140000}) {
    std::string file;
    for (int i = 0; i < line - 2; ++i) file += i % 2 ? "\r\n" : ": Kommentar\r\n";
    file += "a.txt\r\na.txt\r\n";
    DefinitionRead r(file, true, 64u << 20);
    EXPECT_EQ(r.Messages(), "Fehler in Zeile " + std::to_string(line) +
                                " der Definitionsdatei:\n"
                                "Mehrfach vorkommender Dateiname \"A.TXT\" muß Abkürzung haben!");
  }
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Gives n letters that run through the alphabet again and again, so a lost or shifted character
// shows: Abc(28) ends in "zab".
std::string Abc(std::size_t n) {
  std::string s;
  while (s.size() < n) s += static_cast<char>('a' + s.size() % 26);
  return s;
}

TEST(Counters, FollowOnColumnsPastTheLineDoNotWrap) {
  // A block under "_! +" starts where the one before it ended, and nothing is written beyond 255
  // characters. In the first row 200 + 50 = 250 leaves room for five X; the chain goes on to 260,
  // which would be 4 in 8 bits and would put "spaet" near the left edge. In the second row 200 +
  // 55 = 255 is a real column with no room left, so "spaet" vanishes and "Ende" follows on the
  // next line. From column 254 just the "s" fits.
  const struct {
    const char* what;
    std::vector<std::string> sections;  // after the header line a.txt
    std::vector<std::string> file;
  } cases[] = {
      {"a chain past column 255 adds nothing visible",
       {"_! +200", Abc(50), "_! +", "XXXXXXXXXX", "_! +", "spaet"},
       {std::string(200, ' ') + Abc(50) + "XXXXX"}},
      {"a follow-on column of exactly 255 is a column, not none",
       {"_! +200", Abc(55), "_! +", "spaet", "_!", "Ende"},
       {std::string(200, ' ') + Abc(55), "Ende"}},
      {"a follow-on column of exactly 254 is a column",
       {"_! +200", Abc(54), "_! +", "spaet", "_! +", "noch"},
       {std::string(200, ' ') + Abc(54) + "s"}},
      {"chains of short blocks",
       {"_! +250", "ab", "_! +", "cd", "_! +", "ef", "_! +", "gh"},
       {std::string(250, ' ') + "abcde"}},
  };
  for (const auto& c : cases) {
    TestRun t;
    t.dir.Write("test.dat", Join({"a.txt"}) + Join(c.sections));
    t.Start({t.dir.File("test.dat"), "/K"});
    EXPECT_EQ(t.exitCode, 0) << c.what;
    EXPECT_EQ(t.dir.Read("a.txt"), Join(c.file)) << c.what;
  }
}

// n output files fNNN.txt with the abbreviation fNNN; each gets the common
// line and its own numbered line.
std::string ManyFiles(int n) {
  std::vector<std::string> lines;
  char line[64];
  for (int i = 1; i <= n; ++i) {
    // For i = 7 this gives "f007.txt f007 Datei 007".
    std::snprintf(line, sizeof line, "f%03d.txt f%03d Datei %03d", i, i, i);
    lines.push_back(line);
  }
  lines.push_back("_!");
  lines.push_back("Gemeinsam");
  for (int i = 1; i <= n; ++i) {
    std::snprintf(line, sizeof line, "_! f%03d", i);
    lines.push_back(line);
    std::snprintf(line, sizeof line, "Nummer %03d", i);
    lines.push_back(line);
  }
  return CrLfLines(lines);
}

TEST(Counters, TheHeaderWordPicksTheRightFileAmongThreeHundred) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<int> keys;
    // 0 is no file number but marks the row that goes past the end of the list. The others expect
    // the 290th file, or the 291st after one step down; in 8 bits 290 would be 34.
    int produced;
  } cases[] = {
      {"without menu", {"/K"}, {}, 290},
      {"the menu with the list hidden", {}, {kKeyEnter}, 290},
      {"the list shown at once", {"/S"}, {kKeyEnter}, 290},
      {"one down from there", {"/S"}, {kExtendedKey | kScanDown, kKeyEnter}, 291},
      {"the last, and down again to the first", {"/S"}, {kExtendedKey | kScanDown, kExtendedKey | kScanDown}, 0},
  };
  for (const auto& c : cases) {
    TestRun t(25);
    t.dir.Write("viele.dat", ManyFiles(300));
    t.dir.Write("post.txt", "BAUSATZ F290\r\n\r\nAlt\r\n");
    for (int k : c.keys) t.Key(k);
    // The table has already sent two steps down, so nine more make eleven in all, from 290 past
    // 300 to 1.
    if (c.produced == 0) {
      // Ten down from the 290th is the 300th, one more the first.
      for (int i = 0; i < 9; ++i) t.Extended(kScanDown);
      t.Key(kKeyEnter);
    }
    std::vector<std::string> args = c.args;
    args.push_back("/Z:" + t.dir.File("post.txt"));
    args.push_back(t.dir.File("viele.dat"));
    t.dir.Write("bausatz.MAK", "BAUSATZ F290\r\n");
    EXPECT_EQ(t.Start(args), 0) << c.what;
    int number = c.produced == 0 ? 1 : c.produced;
    char own[32];
    std::snprintf(own, sizeof own, "Nummer %03d", number);
    // The old content, header line included, stays as it was. After a blank line come the common
    // line and then the line of the chosen file.
    EXPECT_EQ(t.dir.Read("post.txt"), "BAUSATZ F290\r\n\r\nAlt\r\n\r\nGemeinsam\r\n" + std::string(own) + "\r\n")
        << c.what;
  }
}

TEST(Counters, MoreThan255LinesShownForAFileAreAllTakenBack) {
  // In 8 bits 256 lines would count as 0 and 300 as 44, and the rest would stay on the screen.
  for (int lines : {200, 256, 300}) {
    TestRun t;
    std::vector<std::string> file = {"a.txt", "_!"};
    for (int i = 1; i <= lines; ++i) file.push_back("Zeile " + std::to_string(i));
    t.dir.Write("test.dat", CrLfLines(file));
    t.Key(kKeyEnter);  // the wait after the file
    EXPECT_EQ(t.Start({"/K", "/W", t.dir.File("test.dat")}), 0);
    EXPECT_EQ(t.Screen().find("Zeile"), std::string::npos) << lines << "\n" << t.Screen();
    EXPECT_EQ(t.Screen().find("Datei \"A.TXT\""), std::string::npos) << lines;
  }
}

}  // namespace
}  // namespace bausatz::testing

// The file selection menu on the in-memory screen: the window over the
// list, a screen too small for it, and the pre-selection that decides
// whether a file must be picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// A header of n files fNN.txt with the abbreviation fNN and the
// description "Datei NN" (stored as DATEI NN), and one block for each.
std::string ManyFiles(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "f%02d.txt f%02d Datei %02d", i, i, i);
    lines.push_back(line);
  }
  lines.push_back("_!");
  lines.push_back("Text");
  return CrLfLines(lines);
}

// The numbers of the files the last pass of the menu drew, in order.
std::vector<int> LastPassItems(const std::string& transcript) {
  std::string start = StoredTail(texts::kMenuStart, texts::kMenuStartKey);
  std::string keys = StoredTail(texts::kMenuKeys, texts::kMenuKeysKey);
  std::size_t from = transcript.rfind(start);
  std::string pass = transcript.substr(from, transcript.find(keys, from) - from);
  std::vector<int> items;
  for (std::size_t at = pass.find("DATEI "); at != std::string::npos; at = pass.find("DATEI ", at + 1))
    items.push_back(std::stoi(pass.substr(at + 6, 2)));
  return items;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int i = from; i <= to; ++i) r.push_back(i);
  return r;
}

// 26 rows and the six lines above the menu of a run without a mail file
// leave it 20 rows: 17 items, the highlighted one the tenth where the list
// allows it.
TEST(Menu, WindowFollowsTheCursor) {
  struct Case {
    int cursorFile;
    std::vector<int> shown;
  };
  for (const Case& c :
       {Case{1, Range(1, 17)}, Case{10, Range(1, 17)}, Case{20, Range(11, 27)}, Case{30, Range(14, 30)}}) {
    TestRun t(26);
    t.dir.Write("viele.dat", ManyFiles(30));
    t.Extended(kScanDown);  // shows the list
    for (int i = 1; i < c.cursorFile; ++i) t.Extended(kScanDown);
    t.Key(kKeyEnter);
    t.Start({t.dir.File("viele.dat")});
    EXPECT_EQ(LastPassItems(t.Transcript()), c.shown) << "cursor on file " << c.cursorFile;
    char produced[16];
    std::snprintf(produced, sizeof produced, "f%02d.txt", c.cursorFile);
    EXPECT_TRUE(t.dir.Exists(produced));
    EXPECT_EQ(t.dir.Exists("f05.txt"), c.cursorFile == 5);
  }
}

// Eight rows leave the menu less room than its formulas need: it still
// shows its header lines, its key line and the highlighted item.
TEST(Menu, TooSmallAScreenStillShowsTheHighlightedItem) {
  TestRun t(8);
  t.dir.Write("viele.dat", ManyFiles(5));
  t.Extended(kScanDown);
  t.Extended(kScanDown);
  t.Extended(kScanDown);  // the third file
  t.Key(kKeyEnter);
  t.Start({t.dir.File("viele.dat")});
  std::vector<int> shown = LastPassItems(t.Transcript());
  EXPECT_FALSE(shown.empty());
  EXPECT_NE(std::find(shown.begin(), shown.end(), 3), shown.end());
  EXPECT_TRUE(t.dir.Exists("f03.txt"));
  EXPECT_FALSE(t.dir.Exists("f01.txt"));
  EXPECT_EQ(t.exitCode, 0);
}

// The pre-selection: a repeated name forces the list, so exactly one file
// is produced even when Enter comes at once; a single file never asks.
TEST(Menu, PreSelection) {
  struct Case {
    std::string header;
    std::vector<std::string> produced, notProduced;
  };
  const std::vector<Case> cases = {
      {"a.txt x\r\na.txt y\r\nb.txt b\r\n", {"a.txt"}, {"b.txt"}},
      {"a.txt a\r\nb.txt b\r\n", {"a.txt", "b.txt"}, {}},
      {"a.txt\r\n", {"a.txt"}, {}},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("p.dat", c.header + "_!\r\nText\r\n");
    t.Key(kKeyEnter);
    t.Start({t.dir.File("p.dat")});
    for (const std::string& f : c.produced) EXPECT_TRUE(t.dir.Exists(f)) << c.header << f;
    for (const std::string& f : c.notProduced) EXPECT_FALSE(t.dir.Exists(f)) << c.header << f;
  }
}

}  // namespace
}  // namespace bausatz::testing

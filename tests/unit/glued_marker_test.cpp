// A text line that begins with a marker glued to what follows ("_?b &2")
// stays a text line, and the reading warns about it once: the first such
// line with its number, and how many more there are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/definition_read.h"
#include "support/store_dump.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

std::string Warning(int line, const std::string& word, int more) {
  std::string w = StoredTail(texts::kGluedMarkerStart, texts::kGluedMarkerStartKey) + std::to_string(line) + ": \"" +
                  word + "\"" + StoredTail(texts::kGluedMarkerEnd, texts::kGluedMarkerEndKey);
  if (more > 0) w += StoredTail(texts::kGluedMarkerMore, texts::kGluedMarkerMoreKey) + std::to_string(more);
  return w;
}

// The screen's rows joined again: the warning may take two.
// The rows of the messages as one line: a row that words wrap from ends in
// the blank before the word (the screen drops it from its row).
std::string Joined(const std::string& messages) {
  std::string out;
  for (char c : messages) out += c == '\n' ? ' ' : c;
  std::string single;  // runs of blanks as one
  for (char c : out)
    if (c != ' ' || single.empty() || single.back() != ' ') single += c;
  while (!single.empty() && single.back() == ' ') single.pop_back();
  return single;
}

TEST(GluedMarker, ATextLineWithAGluedMarkerIsKeptAndWarnedAboutOnce) {
  const struct {
    std::string sections;  // after "a.txt a" and "_! a"
    std::vector<std::string> lines;
    std::string warning;  // empty: none
  } cases[] = {
      {"_?b &2\r\n", {"_?b &2"}, Warning(3, "_?b", 0)},
      {"  _!x\r\n", {"  _!x"}, Warning(3, "_!x", 0)},
      {"_?:x\r\n", {"_?:x"}, Warning(3, "_?:x", 0)},
      {"Text\r\n_%a\r\n_?b\r\n_!c\r\n", {"Text", "_%a", "_?b", "_!c"}, Warning(4, "_%a", 2)},
      {"_x\r\n_\r\n__!\r\n_ ! a\r\n", {"_x", "_", "__!", "_ ! a"}, ""},
  };
  for (const auto& c : cases) {
    DefinitionRead r("a.txt a\r\n_! a\r\n" + c.sections);
    EXPECT_FALSE(Stopped(r.run)) << c.sections;
    EXPECT_EQ(r.Lines(), c.lines) << c.sections;
    EXPECT_EQ(Joined(r.Messages()), c.warning) << c.sections;
  }
}

TEST(GluedMarker, AGluedMarkerInTheHeaderNamesAFileAsBefore) {
  DefinitionRead r("_!x _?\r\n_%\r\n");
  EXPECT_EQ(r.Messages(), "");
  EXPECT_EQ(DumpStore(r.run), "FILE _!X abbr=_? desc=\"\" mark= \n");
}

TEST(GluedMarker, AWholeRunWarnsEndsWithZeroAndCountsTheWarningInTheScreenLines) {
  TestRun glued, plain;
  glued.dir.Write("brief.dat", "brief.txt b\r\n_? b\r\nEins\r\n_?b &2\r\nZwei\r\n");
  plain.dir.Write("brief.dat", "brief.txt b\r\n_? b\r\nEins\r\n_? b &2\r\nZwei\r\n");
  glued.Start({glued.dir.File("brief.dat"), "/K"});
  plain.Start({plain.dir.File("brief.dat"), "/K"});
  EXPECT_EQ(glued.exitCode, 0);
  EXPECT_NE(Joined(glued.Screen()).find(Warning(4, "_?b", 0)), std::string::npos) << glued.Screen();
  EXPECT_EQ(glued.dir.Read("brief.txt"), "Eins\r\n_?b &2\r\nZwei\r\n");
  EXPECT_EQ(LinesUsed(glued.run), LinesUsed(plain.run) + 1);
}

}  // namespace
}  // namespace bausatz::testing

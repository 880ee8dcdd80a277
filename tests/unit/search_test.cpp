// The search over a group's alternatives against its plain meaning: every
// alternative whose lines, folded, hold the folded text counts
// with its weight, and the walk ends on the first match from the cursor
// on (round the ring). Groups that lie in the file as read, groups with an
// expanded line and groups with typed lines; in code page 437 and in UTF-8.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "output/ring.h"
#include "support/definition_read.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

struct Expected {
  std::uint64_t cursor;
  std::uint64_t weight;
  bool found;
};

Expected PlainSearch(const Run& run, const OutputFileEntry& e, std::uint64_t start, std::uint64_t end,
                     std::uint64_t cursor, const std::string& text) {
  const Encoding encoding = RunEncoding(run);
  const std::string needle = SearchFold(encoding, text);
  Expected x{cursor, 0, false};
  std::uint64_t first = NoBlock, fromCursor = NoBlock;
  for (std::uint64_t b = start; b < end; ++b) {
    LineRange lines = BlockLines(e, b);
    bool match = false;
    for (std::uint64_t i = lines.first; i < lines.end; ++i)
      if (SearchFold(encoding, LineAt(StoreOf(run), lines, i)).find(needle) != std::string::npos) match = true;
    if (!match) continue;
    x.weight += e.blocks[b].weight();
    if (first == NoBlock) first = b;
    if (fromCursor == NoBlock && b >= cursor) fromCursor = b;
  }
  if (first != NoBlock) x = {fromCursor != NoBlock ? fromCursor : first, x.weight, true};
  return x;
}

const std::vector<std::string> kCp437Words = {"apfel",
                                              "Apfel",
                                              "APFEL",
                                              "Birne",
                                              "b\x81"
                                              "cher",
                                              "B\x9A"
                                              "CHER",
                                              "ap",
                                              "fel",
                                              "",
                                              "x",
                                              "apfelkuchen",
                                              "%JAH"};

// A group of `count` alternatives of up to three lines of words; the last
// word (an expansion) only when `expand`. A file of UTF-8 words begins
// with a BOM.
std::string Alternatives(std::mt19937& random, int count, bool expand,
                         const std::vector<std::string>& words = kCp437Words, bool utf8 = false) {
  std::string file = std::string(utf8 ? "\xEF\xBB\xBF" : "") + "a.txt\r\n";
  for (int i = 0; i < count; ++i) {
    file += "_? # &" + std::to_string(1 + random() % 5) + "\r\n";
    int lines = static_cast<int>(random() % 4);
    for (int l = 0; l < lines; ++l) {
      std::string line;
      for (int w = 0; w < 3; ++w) line += words[random() % (expand ? words.size() : words.size() - 1)] + " ";
      file += line.substr(0, random() % 2 ? line.size() : line.size() / 2) + "\r\n";
    }
  }
  return file;
}

// One way of searching: the words the groups are made of, the texts
// searched for, the typed line put in place of a first block.
struct SearchCase {
  const char* what;
  std::vector<std::string> words;
  std::vector<std::string> texts;
  std::string typed;
  bool utf8;
  unsigned seed;
  int rounds;
};

TEST(SearchBlocks, TheWholeGroupWalkFindsWhatThePlainReadingFinds) {
  const SearchCase cases[] = {
      {"code page 437",
       kCp437Words,
       {"apfel",
        "B\x81"
        "CHER",
        "p", "fel a", "nirgends", "  "},
       "getipptes Apfelmus",
       false,
       5,
       60},
      // Folds longer (İ) and shorter (ẞ) than the text; the last word
      // stands only where an expansion may be drawn.
      {"UTF-8",
       {"Grüße", "GRÜSSE", "grüsse", "Straße", "STRASSE", "ẞ", "s", "Été", "éTÉ", "\u0130", "apfel", "APFEL", "",
        "\xFF", "%JAH"},
       {"grüße", "SS", "sse s", "ß", "été", "\u0130", "apfel", "\xFF", "nirgends"},
       "getippte Grüße",
       true,
       7,
       40},
  };
  for (const SearchCase& c : cases) {
    std::mt19937 random(c.seed);
    for (int round = 0; round < c.rounds; ++round) {
      const bool expand = round % 3 == 0;  // some groups hold an expanded line
      auto read = std::make_unique<DefinitionRead>(
          Alternatives(random, 1 + static_cast<int>(random() % 40), expand, c.words, c.utf8));
      DefinitionRead& r = *read;  // large: on the heap
      ASSERT_FALSE(Stopped(r.run)) << c.what << " " << round;
      ASSERT_EQ(RunEncoding(r.run), c.utf8 ? Encoding::Utf8 : Encoding::Cp437) << c.what;
      OutputFileEntry& e = *FirstOutputFile(r.run);
      e.currentGroup = 0;
      StartGroup(r.run, e, GroupEnd(e, 0));
      if (round % 4 == 1) {
        // Typed lines in place of the first block's.
        std::uint64_t first = e.lines.size();
        AppendLooseLine(StoreOf(r.run), e, StoreText(StoreOf(r.run), c.typed));
        ReplaceBlockLines(StoreOf(r.run), e, 0, first, e.lines.size());
      }
      for (const std::string& text : c.texts) {
        for (std::uint64_t cursor = 0; cursor < OutputOf(r.run).groupEnd; cursor += 3) {
          OutputOf(r.run).SearchText = text;
          Expected want = PlainSearch(r.run, e, 0, OutputOf(r.run).groupEnd, cursor, text);
          std::uint64_t got = SearchBlocks(r.run, cursor, SearchMode::WholeGroup);
          const std::string where =
              std::string(c.what) + " " + std::to_string(round) + " " + text + " " + std::to_string(cursor);
          ASSERT_EQ(OutputOf(r.run).SearchActive, want.found) << where;
          ASSERT_EQ(got, want.cursor) << where;
          ASSERT_EQ(OutputOf(r.run).MatchWeightTotal, want.weight) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace bausatz::testing

// The summary that stays on the screen at the end of a run: the files
// written or emptied, those left out, the mail and macro files changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

using Script = std::vector<int>;

const std::string kWritten = StoredTail(texts::kSummaryWritten, texts::kSummaryWrittenKey);
const std::string kCleared = StoredTail(texts::kSummaryCleared, texts::kSummaryClearedKey);
const std::string kLeftOut = StoredTail(texts::kSummaryLeftOut, texts::kSummaryLeftOutKey);
const std::string kMore = StoredTail(texts::kSummaryMore, texts::kSummaryMoreKey);
const std::string kMail = StoredTail(texts::kSummaryMail, texts::kSummaryMailKey);
const std::string kMacro = StoredTail(texts::kSummaryMacro, texts::kSummaryMacroKey);

// The screen's rows from the last free-memory line on, that line left off.
std::string AfterFreeMemory(const std::string& screen) {
  // The last match counts, since the line may appear more than once. 13 is the length of the
  // searched text with its line end, so the result starts at the next row. "(none)" equals no
  // expected summary, so a missing line fails the comparison.
  std::size_t at = screen.rfind(" Bytes frei)\n");
  return at == std::string::npos ? "(none)" : screen.substr(at + 13);
}

struct SummaryCase {
  const char* what;
  std::vector<std::string> definition;
  std::vector<std::string> args;
  Script keys;
  // Empty means that no summary may appear; then only the caption for written files is searched
  // for, and the rest of the screen is not compared.
  std::string summary;  // the rows, joined by "\n"
};

// Esc at the first prompt still writes a.txt, so that file is named as written and the other two
// as left out. Files emptied by L get a caption of their own.
TEST(Summary, NamesWhatWasWrittenAndWhatWasLeftOut) {
  const std::vector<std::string> three = {"a.txt", "b.txt", "c.txt", "_! #", "Text"};
  std::vector<std::string> seven;
  // Seven files are two more than the five that are named, which gives the "+2" at the end of the
  // row.
  for (int i = 1; i <= 7; ++i) seven.push_back("f" + std::to_string(i) + ".txt");
  seven.insert(seven.end(), {"_!", "Text"});
  const SummaryCase cases[] = {
      {"every file", three, {"/K"}, {'J', 'J', 'J'}, kWritten + "a.txt, b.txt, c.txt"},
      {"Esc at the first Ok?", three, {"/K"}, {kKeyEsc}, kWritten + "a.txt\n" + kLeftOut + "b.txt, c.txt"},
      {"emptied by L", three, {}, {'L', kKeyEnter}, kCleared + "a.txt, b.txt, c.txt"},
      {"one file picked in the list", three, {"/S"}, {kKeyEnter, 'J'}, kWritten + "a.txt"},
      {"seven files: five named", seven, {"/K"}, {}, kWritten + "f1.txt, f2.txt, f3.txt, f4.txt, f5.txt +2" + kMore},
      {"nothing under /B", three, {"/K", "/B"}, {' ', 'J', ' ', 'J', ' ', 'J'}, ""},
      {"nothing after Esc in the menu", three, {}, {kKeyEsc}, ""},
  };
  for (const SummaryCase& c : cases) {
    TestRun t;
    t.dir.Write("test.dat", CrLfLines(c.definition));
    for (int k : c.keys) t.Key(k);
    std::vector<std::string> args = {t.dir.File("test.dat")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(t.Start(args), 0) << c.what;
    EXPECT_FALSE(t.console.KeysExhausted()) << c.what;
    // AfterFreeMemory is of no use for a case without a summary, as other text may follow the
    // free-memory line there.
    if (c.summary.empty())
      EXPECT_EQ(t.Screen().find(kWritten), std::string::npos) << c.what << "\n" << t.Screen();
    else
      EXPECT_EQ(AfterFreeMemory(t.Screen()), c.summary) << c.what << "\n" << t.Screen();
  }
}

// Both modes change the mail file. Mode Y changes the macro file as well and so adds a second row,
// below the one for the mail file.
TEST(Summary, NamesTheMailAndMacroFilesChanged) {
  for (char mode : {'Y', 'Z'}) {
    TestRun t;
    t.dir.Write("test.dat", CrLfLines({"a.txt a", "_!", "Neu"}));
    t.dir.Write("bausatz.MAK", CrLfLines({"BAUSATZ a"}));
    t.dir.Write("mail.txt", CrLfLines({"BAUSATZ a", "%NAME=Eva", "", "> alt"}));
    EXPECT_EQ(t.Start({t.dir.File("test.dat"), "/K", std::string("/") + mode + ":" + t.dir.File("mail.txt")}), 0);
    std::string expected = kMail + t.dir.File("mail.txt");
    if (mode == 'Y') expected += "\n" + kMacro + Utf(Cp(t.dir.File("bausatz.MAK")));
    EXPECT_EQ(AfterFreeMemory(t.Screen()), expected) << mode << "\n" << t.Screen();
  }
}

TEST(Summary, ItsRowsAreCountedAndACancelShowsNone) {
  // At 40 columns a summary of five names takes two rows, one of one name
  // one row; everything else of the two runs is alike.
  std::vector<int> used;
  for (int files : {1, 5}) {
    TestRun t(25, 64u << 20, 40);
    std::vector<std::string> def;
    // Each name has 11 characters. Five of them with four separators of two characters take 63,
    // more than one row of 40 columns; a single name fits beside its caption.
    for (int i = 1; i <= files; ++i) def.push_back("datei-" + std::to_string(i) + ".txt");
    def.insert(def.end(), {"_!", "Text"});
    t.dir.Write("test.dat", CrLfLines(def));
    EXPECT_EQ(t.Start({t.dir.File("test.dat"), "/K"}), 0);
    // The last row has no line end after it, so one line end means two rows.
    EXPECT_EQ(CountOf(AfterFreeMemory(t.Screen()), "\n"), files == 1 ? 0u : 1u) << t.Screen();
    used.push_back(LinesUsed(t.run));
  }
  // The run's own count of used lines must grow with the wrapped row, or its idea of how full the
  // screen is would be one line short.
  EXPECT_EQ(used[1] - used[0], 1);

  TestRun cancelled;
  cancelled.dir.Write("test.dat", CrLfLines({"a.txt", "b.txt", "_! #", "Text"}));
  // J accepts the block for a.txt and Ctrl-C meets the prompt for b.txt. One file has been
  // answered for by then, and still no summary may appear.
  for (int k : Script{'J', kKeyCtrlC, 'J'}) cancelled.Key(k);
  cancelled.Start({cancelled.dir.File("test.dat"), "/K"});
  EXPECT_EQ(cancelled.Screen().find(kWritten), std::string::npos) << cancelled.Screen();
}

}  // namespace
}  // namespace bausatz::testing

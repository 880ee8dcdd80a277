// The prompt for a fixed block of an interactive mode: the keys it takes,
// the keys it refuses, and the blocks it never asks about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

using Script = std::vector<int>;
constexpr int Enter = kKeyEnter;
constexpr int Esc = kKeyEsc;
constexpr int Up = kExtendedKey | kScanUp;
// The low byte alone is a letter or sign that the prompt could mistake for a plain key. Only the
// kExtendedKey bit tells F7 from A and the grey plus from N, so these two keys check that the
// prompt compares the whole code.
constexpr int F7 = kExtendedKey | 0x41;        // scan code 41 hex is the code of 'A'
constexpr int GreyPlus = kExtendedKey | 0x4E;  // scan code 4E hex is the code of 'N'

// The whole script is queued before Start, because the exit code and the files are looked at as
// soon as Start returns; no key can be added in between.
void Produce(TestRun& t, const std::vector<std::string>& definition, const Script& keys) {
  t.dir.Write("test.dat", CrLfLines(definition));
  for (int k : keys) t.Key(k);
  t.Start({t.dir.File("test.dat"), "/K"});
}

// The single-block prompt after its glyph.
const std::string kPromptEnd = StoredTail(texts::kSingleRight, texts::kSingleRightKey);
const std::string kPromptStart = StoredTail(texts::kSingleLeft, texts::kSingleLeftKey);

// A block of mode # and one of mode *, for two files.
const std::vector<std::string> kTwoFiles = {"a.txt", "b.txt", "_! #", "Raute", "_! *", "Stern"};

// One scripted run over kTwoFiles. Its four blocks come up in the order a.txt #, a.txt *, b.txt #,
// b.txt *, and the keys are used up in that order.
struct PromptCase {
  const char* what;
  Script keys;
  std::vector<std::string> a, b;  // b empty: no such file
  bool autoStarred;
  // Prompts shown in the whole run, one for each key read. A refused key adds one: F7 and four
  // answers make 5, and the four refused letters X, Z, P, S with four answers make 8.
  std::size_t prompts;
};

// After A the * blocks are written unasked but # blocks still ask, so A, J answers a.txt # and
// b.txt # in 2 prompts. Esc writes both blocks of a.txt after 1 prompt and never begins b.txt.
TEST(SingleBlock, AcceptsExactlyItsSevenKeys) {
  const PromptCase cases[] = {
      {"J", {'J', 'J', 'J', 'J'}, {"Raute", "Stern"}, {"Raute", "Stern"}, false, 4},
      {"j, Enter, space", {'j', Enter, ' ', 'J'}, {"Raute", "Stern"}, {"Raute", "Stern"}, false, 4},
      {"N skips", {'N', 'J', 'n', 'J'}, {"Stern"}, {"Stern"}, false, 4},
      {"A writes, later * blocks not asked", {'A', 'J'}, {"Raute", "Stern"}, {"Raute", "Stern"}, true, 2},
      {"Esc writes, no further file", {Esc}, {"Raute", "Stern"}, {}, true, 1},
      {"other letters ask again", {'X', 'Z', 'P', 'S', 'N', 'J', 'J', 'J'}, {"Stern"}, {"Raute", "Stern"}, false, 8},
      {"F7 is not A", {F7, 'N', 'N', 'J', 'J'}, {}, {"Raute", "Stern"}, false, 5},
      {"an extended key is not N",
       {GreyPlus, Up, 'J', 'J', 'J', 'J'},
       {"Raute", "Stern"},
       {"Raute", "Stern"},
       false,
       6},
  };
  for (const PromptCase& c : cases) {
    TestRun t;
    Produce(t, kTwoFiles, c.keys);
    EXPECT_EQ(t.exitCode, 0) << c.what;
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines(c.a)) << c.what;
    // An empty list stands for a file that must not exist, so a case cannot expect a b.txt that
    // exists and is empty.
    if (c.b.empty())
      EXPECT_FALSE(t.dir.Exists("b.txt")) << c.what;
    else
      EXPECT_EQ(t.dir.Read("b.txt"), CrLfLines(c.b)) << c.what;
    EXPECT_EQ(AutoStarred(t.run), c.autoStarred) << c.what;
    EXPECT_EQ(CountOf(t.Transcript(), kPromptEnd), c.prompts) << c.what;
    // The flag does not mean an empty queue: a run with no keys queued expects false too, in
    // BlockWithoutLinesIsNeverAsked. It guards against a prompt that asks for more keys than the
    // script has.
    EXPECT_FALSE(t.console.KeysExhausted()) << c.what;
  }
}

// An empty line ends the typed text. Typed lines are written as they stand, so %JAH survives in
// them, while the %JAH of the definition's last block becomes 1995. With an empty first line there
// is no text, the prompt returns, and N then skips the block.
TEST(SingleBlock, OwnTextReplacesTheBlockOrIsAskedAgain) {
  const std::vector<std::string> definition = {"a.txt", "_! #", "Raute %JAH", "_!", "Ende %JAH"};
  struct Case {
    const char* what;
    std::string typed;  // after D
    Script then;
    std::vector<std::string> file;
  } cases[] = {
      {"two lines", "eins %JAH\rzwei\r\r", {}, {"eins %JAH", "zwei", "Ende 1995"}},
      {"an empty line is not taken", "\r", {'N'}, {"Ende 1995"}},
  };
  for (const Case& c : cases) {
    TestRun t;
    Script keys = {'D'};
    // The loop variable is unsigned so that a code page byte above 127 becomes a positive key code
    // and not a negative int.
    for (unsigned char ch : Cp(c.typed)) keys.push_back(ch);
    keys.insert(keys.end(), c.then.begin(), c.then.end());
    Produce(t, definition, keys);
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines(c.file)) << c.what;
    EXPECT_FALSE(t.console.KeysExhausted()) << c.what;
  }
}

// Both interactive modes appear here without lines, and only the fixed block after them reaches
// the file.
TEST(SingleBlock, BlockWithoutLinesIsNeverAsked) {
  TestRun t;
  Produce(t, {"a.txt", "_! #", "_! *", "_!", "Ende"}, {});
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({"Ende"}));
  EXPECT_EQ(CountOf(t.Transcript(), kPromptEnd), 0u);
  EXPECT_FALSE(t.console.KeysExhausted());
}

TEST(SingleBlock, PromptShowsTheBlockAndLeavesAClearScreen) {
  TestRun t;
  Produce(t, {"a.txt", "_! #", "Raute", "zweite Zeile"}, {'J'});
  // The transcript keeps what was written during the run, so block and prompt are found here
  // although the screen no longer shows them at the end.
  EXPECT_NE(t.Transcript().find("Raute\nzweite Zeile\n" + kPromptStart + "◄" + kPromptEnd), std::string::npos)
      << t.Transcript();
  for (const std::string& part : {std::string("Raute"), std::string("zweite"), kPromptStart, std::string("Datei \"")})
    EXPECT_EQ(t.Screen().find(part), std::string::npos) << part << "\n" << t.Screen();
}

}  // namespace
}  // namespace bausatz::testing

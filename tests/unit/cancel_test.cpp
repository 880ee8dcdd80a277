// Ctrl-C asks on the prompt's line whether to cancel without writing: J
// ends the run (exit code 130, as by SIGINT) with the current and later
// output files unwritten; N and Esc go back to where the key was pressed,
// which draws its part again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "platform/signals.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

using Script = std::vector<int>;
constexpr int CtrlC = kKeyCtrlC;
constexpr int Enter = kKeyEnter;
constexpr int Esc = kKeyEsc;
constexpr int Down = kExtendedKey | kScanDown;

const std::string kQuestion = StoredTail(texts::kCancelQuestion, texts::kCancelQuestionKey);

// Three files; b has a browse group and a fixed # block.
const std::vector<std::string> kThree = {"a.txt a", "b.txt b", "c.txt c", "_! a",  "Text A", "_? b *", "Erster",
                                         "_? b *",  "Zweiter", "_! b #",  "Gruss", "_! c",   "Text C"};

// One run: its arguments after the definition file, its keys, and what it must leave behind.
struct CancelCase {
  const char* what;
  std::vector<std::string> args;
  Script keys;
  int exitCode;
  // The files afterwards, lines joined by "|"; "-" for none.
  std::string a, b, c;
  // One even where Ctrl-C comes twice: pressed at the question itself, it does not bring up a
  // second one.
  std::size_t questions = 1;
};

// A file's contents as a case gives them.
std::string Expected(const std::string& lines) {
  // The mark for a missing file is passed through unsplit, to match what Contents returns for one.
  if (lines == "-") return lines;
  std::vector<std::string> split;
  // Leaves after the piece behind the last bar, so "Zweiter|Gruss" gives two lines and a text
  // without a bar gives one.
  for (std::size_t from = 0;;) {
    std::size_t bar = lines.find('|', from);
    split.push_back(lines.substr(from, bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return CrLfLines(split);
}

// Absence and content become one string, so a single comparison also catches a file that should
// not have been written.
std::string Contents(const TestRun& t, const std::string& name) { return t.dir.Exists(name) ? t.dir.Read(name) : "-"; }

TEST(Cancel, CtrlCAsksAndJEndsWithoutWriting) {
  // With /K alone a.txt asks nothing and is already written when the browse screen of b.txt reads
  // its first key, so a cancel there leaves "Text A". In the menu, or at the first key wait of /W,
  // no file is written yet. After N the input goes on where it was: 'z', 'w' and the later 'e'
  // search for "zwe" and find Zweiter, and 'E', 'i' and 'n' make "Ein".
  const CancelCase cases[] = {
      {"in the menu, J", {}, {CtrlC, 'J'}, kExitCancelled, "-", "-", "-"},
      {"in the menu, j", {}, {CtrlC, 'j'}, kExitCancelled, "-", "-", "-"},
      {"in the menu, N, then Enter", {}, {CtrlC, 'N', Enter, Down, Enter, 'J'}, 0, "Text A", "Zweiter|Gruss", "Text C"},
      {"in the menu, Esc answers N", {}, {CtrlC, Esc, Enter, Down, Enter, 'J'}, 0, "Text A", "Zweiter|Gruss", "Text C"},
      {"on the browse screen, J", {"/K"}, {CtrlC, 'J'}, kExitCancelled, "Text A", "-", "-"},
      {"on the browse screen, N is not the skip",
       {"/K"},
       {CtrlC, 'N', Down, Enter, 'J'},
       0,
       "Text A",
       "Zweiter|Gruss",
       "Text C"},
      {"other keys and Ctrl-C again leave the question",
       {"/K"},
       {CtrlC, 'x', Down, Enter, CtrlC, 'n', Down, Enter, 'J'},
       0,
       "Text A",
       "Zweiter|Gruss",
       "Text C"},
      {"at Ok?, J", {"/K"}, {Down, Enter, CtrlC, 'J'}, kExitCancelled, "Text A", "-", "-"},
      {"at Ok?, N is not the skip", {"/K"}, {Down, Enter, CtrlC, 'N', 'J'}, 0, "Text A", "Zweiter|Gruss", "Text C"},
      {"in the search text, J", {"/K"}, {'S', 'z', CtrlC, 'J'}, kExitCancelled, "Text A", "-", "-"},
      {"in the search text, N keeps what was typed",
       {"/K"},
       {'S', 'z', 'w', CtrlC, 'N', 'e', Enter, Enter, 'J'},
       0,
       "Text A",
       "Zweiter|Gruss",
       "Text C"},
      {"in own text, J", {"/K"}, {'D', 'e', CtrlC, 'J'}, kExitCancelled, "Text A", "-", "-"},
      {"in own text, N keeps what was typed",
       {"/K"},
       {'D', 'E', 'i', CtrlC, Esc, 'n', Enter, Enter, 'J'},
       0,
       "Text A",
       "Ein|Gruss",
       "Text C"},
      {"at the key wait of /W, J", {"/K", "/W"}, {CtrlC, 'J'}, kExitCancelled, "-", "-", "-"},
      {"at the key wait of /W, N waits again",
       {"/K", "/W"},
       {CtrlC, 'N', ' ', Down, Enter, 'J', ' ', ' '},
       0,
       "Text A",
       "Zweiter|Gruss",
       "Text C"},
      {"in the second file: the first stays",
       {"/K", "/W"},
       {' ', Down, Enter, 'J', CtrlC, 'J'},
       kExitCancelled,
       "Text A",
       "-",
       "-"},
  };
  for (const CancelCase& c : cases) {
    TestRun t;
    t.dir.Write("test.dat", CrLfLines(kThree));
    // The whole script is queued before Start, which returns only when the run is over.
    for (int k : c.keys) t.Key(k);
    std::vector<std::string> args = {t.dir.File("test.dat")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    t.Start(args);
    EXPECT_EQ(t.exitCode, c.exitCode) << c.what;
    // Catches a question that swallowed a key meant for the prompt behind it, as the run would
    // then ask for one more than the case gives.
    EXPECT_FALSE(t.console.KeysExhausted()) << c.what;
    EXPECT_EQ(Contents(t, "a.txt"), Expected(c.a)) << c.what;
    EXPECT_EQ(Contents(t, "b.txt"), Expected(c.b)) << c.what;
    EXPECT_EQ(Contents(t, "c.txt"), Expected(c.c)) << c.what;
    EXPECT_EQ(CountOf(t.Transcript(), kQuestion), c.questions) << c.what;
    // Neither name may be left over, whether the run was cancelled or went through to the end.
    EXPECT_EQ(t.dir.Exists(".b.txt") || t.dir.Exists("bausatz.TMP"), false) << c.what;
  }
}

TEST(Cancel, TheQuestionStandsOnThePromptLineAndGoesAgain) {
  TestRun t;
  t.dir.Write("test.dat", CrLfLines(kThree));
  // Must be switched on before Start; the screens are kept as they stand at each read of a key.
  t.console.RecordScreens();
  for (int k : Script{Down, Enter, CtrlC, 'N', 'J'}) t.Key(k);
  t.Start({t.dir.File("test.dat"), "/K"});
  const std::vector<std::string>& screens = t.console.ScreensAtReads();
  // Five keys mean at least five reads. The test stops here if there are fewer, since the indices
  // below would run past the end.
  ASSERT_GE(screens.size(), 5u);
  // Screen n is what stood there when key n was read: key 2 is Ctrl-C at Ok?, key 3 the N at the
  // question, and key 4 the J at the prompt drawn again.
  const std::string atOk = screens[2], atQuestion = screens[3], after = screens[4];
  const std::string okLine = atOk.substr(atOk.rfind('\n') + 1);
  // A search from position 0 backwards can match only at the start, so this asks whether the line
  // begins with "Ok?".
  EXPECT_EQ(okLine.rfind("Ok?", 0), 0u) << atOk;
  // The question takes the Ok? line; everything above stays.
  EXPECT_EQ(atQuestion, atOk.substr(0, atOk.rfind('\n') + 1) + kQuestion);
  // N: the block and its prompt as before.
  EXPECT_EQ(after, atOk);
}

TEST(Cancel, TheMailFileStaysAsItWas) {
  const std::string mail = CrLfLines({"BAUSATZ a", "%NAME=Eva", "> alt"});
  // Both options that name a mail file, each alone and with /V. The first entry of a mode is a
  // prefix that gets the file's path appended below.
  const std::vector<std::vector<std::string>> modes = {{"/Z:"}, {"/Z:", "/V"}, {"/Y:"}, {"/Y:", "/V"}};
  for (const std::vector<std::string>& mode : modes) {
    TestRun t;
    // Mode # makes the block ask, which gives Ctrl-C a prompt to interrupt after the mail file has
    // been named.
    t.dir.Write("test.dat", CrLfLines({"a.txt a", "_! #", "Neu"}));
    t.dir.Write("bausatz.MAK", CrLfLines({"BAUSATZ a"}));
    t.dir.Write("mail.txt", mail);
    for (int k : Script{CtrlC, 'J'}) t.Key(k);
    std::vector<std::string> args = {t.dir.File("test.dat"), "/K", mode[0] + t.dir.File("mail.txt")};
    args.insert(args.end(), mode.begin() + 1, mode.end());
    t.Start(args);
    // The size of the mode in the message tells the run with /V (2) from the one without (1).
    EXPECT_EQ(t.exitCode, kExitCancelled) << mode[0] << mode.size() << "\n" << t.Screen();
    // Compared as a whole, so a changed macro line, quoted line or line end would show too.
    EXPECT_EQ(t.dir.Read("mail.txt"), mail) << mode[0] << mode.size();
    EXPECT_EQ(t.dir.Read("bausatz.MAK"), CrLfLines({"BAUSATZ a"})) << "the macro file too: " << mode[0] << mode.size();
    EXPECT_FALSE(t.dir.Exists("bausatz.TMP")) << mode[0] << mode.size();
  }
}

}  // namespace
}  // namespace bausatz::testing

// The browse screen of a group of alternatives: paging around the ring,
// taking, skipping, own text, search with its jumps, proposals, and the
// keys that make the rest of the run automatic.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

using Script = std::vector<int>;
// Keys without a character are a scan code joined with kExtendedKey, which keeps them apart from a
// character of the same value.
constexpr int Up = kExtendedKey | kScanUp;
constexpr int Down = kExtendedKey | kScanDown;
constexpr int Left = kExtendedKey | kScanLeft;
constexpr int Right = kExtendedKey | kScanRight;
constexpr int F7 = kExtendedKey | 0x41;  // its scan code is the code of 'A'
constexpr int Enter = kKeyEnter;
constexpr int Esc = kKeyEsc;

// One key for each byte that Cp returns. The unsigned char matters: an umlaut above 127 held in a
// signed char would become a negative key. A '\r' in the text serves as Enter.
Script Typed(const std::string& utf8) {
  Script s;
  for (unsigned char c : Cp(utf8)) s.push_back(c);
  return s;
}

// The left script is taken by value and extended, so the operands of a longer chain stay as they
// were.
Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The browse prompt's last line: one per display of the browse screen.
const std::string kPromptEnd = StoredTail(texts::kBrowseRight, texts::kBrowseRightKey);

// Runs the definition (UTF-8, lines joined with CR LF) without the menu.
void Produce(TestRun& t, const std::vector<std::string>& definition, const Script& keys) {
  // The definition and all keys must be in place before Start, which runs the program through; the
  // tests read files, transcript and exit code right after it.
  t.dir.Write("test.dat", CrLfLines(definition));
  for (int k : keys) t.Key(k);
  t.Start({t.dir.File("test.dat"), "/K"});
}

// "Ende" is a fixed block after the group. It shows that the run went on, and it is all that
// remains when the group is skipped.
const std::vector<std::string> kThree = {"a.txt", "_? #", "Erster", "_? #", "Zweiter", "_? #", "Dritter", "_!", "Ende"};

struct KeyCase {
  const char* what;
  Script keys;
  std::vector<std::string> file;
};

TEST(Browse, KeysPageTakeAndSkip) {
  // The three blocks form a ring: Up from Erster gives Dritter and a second Up gives Zweiter,
  // while three times Down is back at Erster. Without a search, Right and Left page like Down and
  // Up. A key without a meaning leaves the shown block where it is, so 'X', '7', Down still
  // reaches Zweiter.
  const KeyCase cases[] = {
      {"Enter takes the first", {Enter}, {"Erster", "Ende"}},
      {"J takes", {'J'}, {"Erster", "Ende"}},
      {"j takes", {'j'}, {"Erster", "Ende"}},
      {"down", {Down, Enter}, {"Zweiter", "Ende"}},
      {"down around the ring", {Down, Down, Down, Enter}, {"Erster", "Ende"}},
      {"up from the first is the last", {Up, Enter}, {"Dritter", "Ende"}},
      {"up twice", {Up, Up, 'J'}, {"Zweiter", "Ende"}},
      {"right without search", {Right, Enter}, {"Zweiter", "Ende"}},
      {"left without search", {Left, Enter}, {"Dritter", "Ende"}},
      {"N skips the group only", {'N'}, {"Ende"}},
      {"down then N", {Down, 'n'}, {"Ende"}},
      {"another key asks again", {'X', '7', Down, Enter}, {"Zweiter", "Ende"}},
      {"another extended key asks again", {F7, Enter}, {"Erster", "Ende"}},
      {"empty search text asks again", Script{'S', Enter, Right, Enter}, {"Zweiter", "Ende"}},
  };
  for (const KeyCase& c : cases) {
    // A fresh run for each case, so that no file, key or automatic mode carries over from the one
    // before.
    TestRun t;
    Produce(t, kThree, c.keys);
    EXPECT_EQ(t.exitCode, 0) << c.what;
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines(c.file)) << c.what;
    // True would mean that the program asked for more keys than the case gives, for instance
    // because a taking key was not accepted.
    EXPECT_FALSE(t.console.KeysExhausted()) << c.what;
    // F7 without its kExtendedKey bit would be 'A', which makes the run automatic. The file could
    // still hold "Erster" then, so the mode is checked by itself.
    EXPECT_FALSE(AutoStarred(t.run)) << c.what;
  }
}

TEST(Browse, OpensOnTheFirstInteractiveAlternative) {
  // Only the middle block has mode #, so the screen opens there. The other two stay in the ring:
  // Up shows Erster, and a second Up goes around to Dritter.
  const std::vector<std::string> definition = {"a.txt", "_?", "Erster", "_? #", "Zweiter", "_?", "Dritter"};
  const KeyCase cases[] = {
      {"opens on the second", {Enter}, {"Zweiter"}},
      {"up shows the first", {Up, Enter}, {"Erster"}},
      {"up again the last", {Up, Up, Enter}, {"Dritter"}},
  };
  for (const KeyCase& c : cases) {
    TestRun t;
    Produce(t, definition, c.keys);
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines(c.file)) << c.what;
    EXPECT_FALSE(t.console.KeysExhausted()) << c.what;
  }
}

TEST(Browse, OwnTextReplacesTheShownBlockWithoutExpansion) {
  // The fixed block is the counterpart to own text: %JAH becomes 1995 there, but stays as typed in
  // what the user enters.
  const std::vector<std::string> definition = {"a.txt", "_? #", "Erster", "_? #", "Zweiter", "_!", "Jahr %JAH"};
  // Each '\r' ends a line and an empty line ends the input, hence the double '\r'. If the very
  // first line is empty, nothing is replaced and the block is asked for again, so Down still goes
  // from Erster to Zweiter.
  const KeyCase cases[] = {
      {"two lines",
       Script{'D'} + Typed("Mein %JAH Text\rzweite Zeile\r\r"),
       {"Mein %JAH Text", "zweite Zeile", "Jahr 1995"}},
      {"on the block shown", Script{Down, 'd'} + Typed("neu\r\r"), {"neu", "Jahr 1995"}},
      {"an empty line asks again", {'D', Enter, Down, Enter}, {"Zweiter", "Jahr 1995"}},
      {"an empty line, then N", {'D', Enter, 'N'}, {"Jahr 1995"}},
  };
  for (const KeyCase& c : cases) {
    TestRun t;
    Produce(t, definition, c.keys);
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines(c.file)) << c.what;
    EXPECT_FALSE(t.console.KeysExhausted()) << c.what;
  }
}

struct SearchCase {
  const char* what;
  Script before;  // keys before S
  // Without the closing Enter, which the test appends.
  const char* text;
  Script after;
  // The whole content of the file, since the definition has no block outside the group.
  const char* taken;
};

TEST(Browse, SearchFindsUmlautsInEitherCaseAndJumpsBetweenMatches) {
  // The second and the fourth block match "müller", the first and the third do not. So a jump
  // between matches ends on another block than a plain step, and a case can tell the two apart.
  const std::vector<std::string> definition = {"a.txt", "_? #",        "Frau Schmidt", "_? #",          "Herr MÜLLER",
                                               "_? #",  "Firma Meier", "_? #",         "Familie Müller"};
  // The search begins with the block shown, not the one after it: after one Down, "ller" stays on
  // Herr MÜLLER, and after two, "müller" goes on to the fourth. The arrows jump from the block
  // shown as well, even one that does not match: Up leads to Frau Schmidt, and Left from there
  // goes around to Familie Müller. With "mei" there is one match, so Right comes back to it.
  const SearchCase cases[] = {
      {"lands on the first match", {}, "müller", {Enter}, "Herr MÜLLER"},
      {"typed in capitals", {}, "MÜLLER", {Enter}, "Herr MÜLLER"},
      {"right to the next match", {}, "müller", {Right, Enter}, "Familie Müller"},
      {"right around to the first match", {}, "müller", {Right, Right, Enter}, "Herr MÜLLER"},
      {"left to the previous match", {}, "müller", {Left, Enter}, "Familie Müller"},
      {"down goes to the next of all", {}, "müller", {Down, Enter}, "Firma Meier"},
      {"right after down finds matches again", {}, "müller", {Down, Right, Enter}, "Familie Müller"},
      {"left after up", {}, "müller", {Up, Left, Enter}, "Familie Müller"},
      {"first match at or after the block shown", {Down, Down}, "müller", {Enter}, "Familie Müller"},
      {"the block shown matches itself", {Down}, "ller", {Enter}, "Herr MÜLLER"},
      {"a part of a word", {}, "mei", {Right, Enter}, "Firma Meier"},
  };
  for (const SearchCase& c : cases) {
    TestRun t;
    Produce(t, definition, c.before + Script{'S'} + Typed(std::string(c.text) + "\r") + c.after);
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({c.taken})) << c.what;
    EXPECT_FALSE(t.console.KeysExhausted()) << c.what;
  }
}

TEST(Browse, SearchLineShowsWhileTheSearchIsActive) {
  TestRun t;
  Produce(t, {"a.txt", "_? #", "Frau Schmidt", "_? #", "Herr MÜLLER", "_? #", "Familie Müller"},
          Script{'S'} + Typed("müller\r") + Script{Right, Down, Enter});
  // Shown with the first and the second match, not after the down key.
  EXPECT_EQ(CountOf(t.Transcript(), "Suchtext: \"müller\"\n"), 2u) << t.Transcript();
  // The opening display, the two matches, and Frau Schmidt, to which Down goes around from the
  // last block.
  EXPECT_EQ(CountOf(t.Transcript(), kPromptEnd), 4u);
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({"Frau Schmidt"}));
}

TEST(Browse, SearchWithoutMatchIsReportedOnceAndForgotten) {
  TestRun t;
  Produce(t, kThree, Script{'S'} + Typed("xyz\r") + Script{Right, Enter});
  EXPECT_EQ(CountOf(t.Transcript(), "Suchtext: \"xyz\" nicht gefunden!\n"), 1u) << t.Transcript();
  // The report begins with the same words as the search line, so a count of 1 means that no later
  // display carried a search line.
  EXPECT_EQ(CountOf(t.Transcript(), "Suchtext: \""), 1u);
  // With the text cleared, the right arrow pages on as without a search.
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({"Zweiter", "Ende"}));
  EXPECT_FALSE(t.console.KeysExhausted());
}

// The first line the browse screen shows in its display number n (from 0).
std::string ShownBlock(const std::string& transcript, std::size_t n) {
  // Each display ends with kPromptEnd, so display n begins right behind the nth prompt. The
  // transcript must hold that many displays, as the results of find are used unchecked.
  std::size_t from = 0;
  for (std::size_t i = 0; i < n; ++i) from = transcript.find(kPromptEnd, from) + kPromptEnd.size();
  // No prompt stands before the first display; it begins after the first line that ends in a
  // colon.
  if (n == 0) from = transcript.find(":\n") + 2;
  return transcript.substr(from, transcript.find('\n', from) - from);
}

TEST(Browse, ProposalIsShownAndEnterTakesIt) {
  std::vector<std::string> proposals;
  // Twelve runs that differ only in the minute of the clock, which has to be fixed before Produce
  // starts the program.
  for (int minute = 0; minute < 12; ++minute) {
    TestRun t;
    ClockReading clock = FixedClock();
    clock.minute = static_cast<std::uint16_t>(minute);
    FixClock(t.run, clock);
    Produce(t, kThree, {'P', Enter});
    // Display 0 is the opening one and display 1 the answer to P. The test cannot know which block
    // is proposed, so it reads it from the screen and expects Enter to write that same one.
    std::string shown = Utf(ShownBlock(t.Transcript(), 1));
    EXPECT_EQ(CountOf(t.Transcript(), kPromptEnd), 2u);
    EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({shown, "Ende"})) << "minute " << minute;
    proposals.push_back(shown);
  }
  // The proposals are not all the block first shown.
  EXPECT_NE(std::count(proposals.begin(), proposals.end(), "Erster"), 12);
}

TEST(Browse, ProposalAfterProposalStartsFromTheBlockShown) {
  TestRun t;
  Produce(t, kThree, {'P', 'P', Up, Enter});
  // Display 2 follows the second P. Up then has to take the block before it, which shows that the
  // proposal became the current position in the ring.
  std::string second = Utf(ShownBlock(t.Transcript(), 2));
  const std::vector<std::string> ring = {"Erster", "Zweiter", "Dritter"};
  auto at = std::find(ring.begin(), ring.end(), second);
  // Must stop the test here: the end of the ring would count as position 3 and still give a
  // plausible block below.
  ASSERT_NE(at, ring.end()) << t.Transcript();
  // One step back, written as + 2 so that the value stays positive before the remainder: Erster at
  // 0 gives 2, Dritter.
  std::string before = ring[static_cast<std::size_t>((at - ring.begin() + 2) % 3)];
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({before, "Ende"}));
}

// Two files, each with a group of mode *, a fixed block, a second group of
// mode * and a group of mode #.
const std::vector<std::string> kStarredAndHashed = {"a.txt", "b.txt", "_? *", "A1", "_? *", "A2",
                                                    "_!",    "-",     "_? *", "B1", "_? *", "B2",
                                                    "_!",    "-",     "_? #", "C1", "_? #", "C2"};

TEST(Browse, AMakesTheStarredGroupsAutomaticForTheRestOfTheRun) {
  TestRun t;
  // A answers the first group of a.txt, Enter takes C1 there, and Down and Enter take C2 in b.txt.
  Produce(t, kStarredAndHashed, {'A', Enter, Down, Enter});
  EXPECT_EQ(t.exitCode, 0);
  // Asked: the first group of A.TXT, then the # groups of both files.
  EXPECT_EQ(CountOf(t.Transcript(), kPromptEnd), 4u) << t.Transcript();
  // What the automatic groups choose is left open, so the test checks the part that was asked for
  // and the number of lines: two chosen texts, two dashes and the C line make five.
  std::string a = t.dir.Read("a.txt"), b = t.dir.Read("b.txt");
  EXPECT_TRUE(a.ends_with("C1\r\n")) << a;
  EXPECT_TRUE(b.ends_with("C2\r\n")) << b;
  EXPECT_EQ(CountOf(a, "\r\n"), 5u);
  EXPECT_EQ(CountOf(b, "\r\n"), 5u);
  EXPECT_TRUE(AutoStarred(t.run));
  EXPECT_FALSE(t.console.KeysExhausted());
}

TEST(Browse, EscCompletesTheFileAndProducesNoFurther) {
  TestRun t;
  Produce(t, {"a.txt", "b.txt", "c.txt", "_? *", "X1", "_? *", "X2", "_!", "-", "_? #", "Y1", "_? #", "Y2"},
          {Enter, Enter, Esc, Down, Enter});
  // Ending early with Esc is no error, although c.txt is not produced.
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({"X1", "-", "Y1"}));
  // Esc fell on the group of mode * in b.txt, so either of its texts may stand there. The group of
  // mode # is still asked, and Down and Enter take Y2.
  std::string b = t.dir.Read("b.txt");
  EXPECT_TRUE(b == CrLfLines({"X1", "-", "Y2"}) || b == CrLfLines({"X2", "-", "Y2"})) << b;
  EXPECT_FALSE(t.dir.Exists("c.txt"));
  EXPECT_TRUE(AutoStarred(t.run));
  EXPECT_FALSE(t.console.KeysExhausted());
}

TEST(Browse, ScreenIsCleanAfterTheRun) {
  TestRun t;
  // The keys bring up everything the screen can leave behind: "zwei" shows the search line and
  // Zweiter, and own text then replaces that block.
  Produce(t, kThree, Script{'S'} + Typed("zwei\r") + Script{'D'} + Typed("eigen\r\r"));
  // The final screen is searched, not the transcript, which still holds what was shown earlier.
  // The parts stand for blocks, own text, search line, file heading and prompt.
  for (const std::string& part : {std::string("Erster"), std::string("Zweiter"), std::string("eigen"),
                                  std::string("Suchtext"), std::string("Datei \""), kPromptEnd})
    EXPECT_EQ(t.Screen().find(part), std::string::npos) << part << "\n" << t.Screen();
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({"eigen", "Ende"}));
}

}  // namespace
}  // namespace bausatz::testing

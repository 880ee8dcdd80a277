// A terminal that goes away under a run (its read ends, no SIGHUP comes):
// wherever the run waits for a key, it ends with the status of SIGHUP and
// commits nothing, instead of taking the end of input for Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> kBrowse = {"brief.txt b Brief", "_? *", "Liebe Anna,", "_? *", "Hallo Otto,"};

struct GoneCase {
  const char* where;
  std::vector<std::string> definitions;
  std::vector<std::string> args;
  std::vector<int> keys;  // typed before the terminal goes
};

TEST(TerminalGone, EndsWithTheStatusOfSighupAndLeavesTheOutputFileAsItWas) {
  const GoneCase cases[] = {
      {"the menu", {"a.txt a Erste", "brief.txt b Brief", "_! a", "A", "_! b", "B"}, {}, {}},
      {"the menu's list", {"a.txt a Erste", "brief.txt b Brief", "_! a", "A", "_! b", "B"}, {"/S"}, {0, 0x50}},
      {"the single-block prompt", {"brief.txt", "_! #", "Raute"}, {"/K"}, {}},
      {"the browse screen", kBrowse, {"/K"}, {0, 0x50}},
      {"a search line", kBrowse, {"/K"}, {'S', 'o', 't'}},
      {"an own text", kBrowse, {"/K"}, {'D', 'E', 'i', 'g', 'e', 'n'}},
      {"the wait after each file", kBrowse, {"/K", "/W"}, {kKeyEnter}},
  };
  for (const GoneCase& c : cases) {
    TestRun t;
    t.dir.Write("texte.dat", CrLfLines(c.definitions));
    t.dir.Write("brief.txt", "alt\r\n");
    for (int k : c.keys) t.Key(k);
    t.console.HangUpAtEnd();
    std::vector<std::string> args = c.args;
    args.push_back(t.dir.File("texte.dat"));
    EXPECT_EQ(t.Start(args), kExitTerminalGone) << c.where << "\n" << t.Screen();
    EXPECT_EQ(t.console.KeysLeft(), 0u) << c.where;
    EXPECT_EQ(t.dir.Read("brief.txt"), "alt\r\n") << c.where;
    EXPECT_EQ(Files(t.dir.path()), (std::vector<std::string>{"brief.txt", "texte.dat"})) << c.where;
  }
}

// In mode Y the header goes to the macro file before the menu, as it does
// for a run left with Esc; the mail file and its merge wait for the end of
// the run, and that end never comes.
TEST(TerminalGone, LeavesTheMailFileAsItWas) {
  for (char mode : {'Y', 'Z'}) {
    TestRun t;
    const std::string mail = "BAUSATZ b\r\n%NAME=Anna\r\n\r\nHallo,\r\n";
    t.dir.Write("texte.dat", CrLfLines({"brief.txt b Brief", "_? *", "Liebe %NAME,", "_? *", "Hallo %NAME,"}));
    t.dir.Write("post.txt", mail);
    t.dir.Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
    t.console.HangUpAtEnd();
    EXPECT_EQ(t.Start({"/K", std::string("/") + mode + ":" + t.dir.File("post.txt"), t.dir.File("texte.dat")}),
              kExitTerminalGone)
        << mode << "\n"
        << t.Screen();
    EXPECT_NE(t.Screen().find("Liebe"), std::string::npos) << "ended on the browse screen\n" << t.Screen();
    EXPECT_EQ(t.dir.Read("post.txt"), mail) << mode;
    EXPECT_EQ(Files(t.dir.path()), (std::vector<std::string>{"bausatz.MAK", "post.txt", "texte.dat"})) << mode;
  }
}

}  // namespace
}  // namespace bausatz::testing

// Placeholder expansion of single lines: the built-ins at a fixed clock,
// user macros with their forms and word selection, and the rules that
// decide which occurrence counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

class ExpandTest : public ::testing::Test {
 protected:
  ExpandTest() : run(console, 1u << 20) {
    DecodeNameTables(run);
    SetClock(FixedClock());
  }

  void SetClock(const ClockReading& c) { UseClockValues(run, c); }

  // A definition "%NAME=value" stored as the macro file stores it: behind
  // a character whose code is the length of "%NAME".
  void Define(const std::string& definition) {
    std::string text(1, static_cast<char>(definition.find('=')));
    AppendMacro(run, text + definition);
  }

  std::string Expand(const std::string& line) {
    std::string expanded = line;
    cut = ExpandLine(run, expanded);
    return expanded;
  }

  MemoryConsole console;
  bausatz::Run run;
  bool cut = false;  // what the last expansion said
};

struct Case {
  const char* line;  // UTF-8
  const char* expanded;
};

// Tuesday 7 March 1995, 09:05:03.04; every placeholder alone and with the
// format characters 1, 2 and 3, bracketed so that nothing follows directly.
TEST_F(ExpandTest, EveryPlaceholderInEveryForm) {
  Define("%NAME=Hans Peter");
  const std::vector<Case> cases = {
      {"[%NAME]", "[Hans Peter]"},
      {"[%NAME1]", "[H]"},
      {"[%NAME2]", "[Ha]"},
      {"[%NAME3]", "[Han]"},
      {"[%JAH]", "[1995]"},
      {"[%JAH1]", "[5]"},
      {"[%JAH2]", "[95]"},
      {"[%JAH3]", "[995]"},
      {"[%MON]", "[März]"},
      {"[%MON1]", "[3]"},
      {"[%MON2]", "[03]"},
      {"[%MON3]", "[Mär]"},
      {"[%TAG]", "[07]"},
      {"[%TAG1]", "[7]"},
      {"[%TAG2]", "[07]"},
      {"[%TAG3]", "[07]"},
      {"[%WTG]", "[Dienstag]"},
      {"[%WTG1]", "[2]"},
      {"[%WTG2]", "[Di]"},
      {"[%WTG3]", "[Die]"},
      {"[%STD]", "[09]"},
      {"[%STD1]", "[9]"},
      {"[%STD2]", "[09]"},
      {"[%STD3]", "[09]"},
      {"[%MIN]", "[05]"},
      {"[%MIN1]", "[5]"},
      {"[%MIN2]", "[05]"},
      {"[%MIN3]", "[05]"},
      {"[%SEK]", "[03]"},
      {"[%SEK1]", "[3]"},
      {"[%SEK2]", "[03]"},
      {"[%SEK3]", "[03]"},
      {"[%HUN]", "[04]"},
      {"[%HUN1]", "[4]"},
      {"[%HUN2]", "[04]"},
      {"[%HUN3]", "[04]"},
      // The date and the fixed text take no format character: it stays.
      {"[%DAT]", "[07.03.95]"},
      {"[%DAT1]", "[07.03.951]"},
      {"[%DAT2]", "[07.03.952]"},
      {"[%DAT3]", "[07.03.953]"},
      {"[%EUR]", "[Euro]"},
      {"[%EUR1]", "[Euro1]"},
      {"[%EUR2]", "[Euro2]"},
      {"[%EUR3]", "[Euro3]"},
      // The time hands its format character on to the minute.
      {"[%ZEI]", "[09:05]"},
      {"[%ZEI1]", "[09:5]"},
      {"[%ZEI2]", "[09:05]"},
      {"[%ZEI3]", "[09:05]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf(Expand(Cp(c.line))), c.expanded) << c.line;
}

TEST_F(ExpandTest, ValuesAtOtherClocks) {
  struct ClockCase {
    std::uint16_t year, month, day, dayOfWeek, hour, minute;
    const char* line;
    const char* expanded;
  };
  const std::vector<ClockCase> cases = {
      // Monday and Sunday: the weekday number runs 1 to 7.
      {2024, 1, 15, 1, 0, 0, "%WTG1 %WTG2 %WTG", "1 Mo Montag"},
      {2024, 1, 14, 0, 0, 0, "%WTG1 %WTG3 %WTG", "7 Son Sonntag"},
      // Two-digit values keep their digits; no leading zero is added.
      {2024, 12, 31, 2, 23, 59, "%DAT %ZEI %MON1 %TAG1 %STD1", "31.12.24 23:59 12 31 23"},
      {2000, 5, 1, 1, 12, 0, "%DAT %ZEI1 %JAH1 %MON", "01.05.00 12:0 0 Mai"},
  };
  for (const ClockCase& c : cases) {
    ClockReading clock;
    clock.year = c.year;
    clock.month = c.month;
    clock.day = c.day;
    clock.dayOfWeek = c.dayOfWeek;
    clock.hour = c.hour;
    clock.minute = c.minute;
    SetClock(clock);
    EXPECT_EQ(Utf(Expand(c.line)), c.expanded) << c.line;
  }
}

TEST_F(ExpandTest, WordSelectionOfAUserMacro) {
  Define("%NAME=Hans Peter");
  Define(Cp("%WER=Frau Müller-Lüdenscheidt"));
  Define("%LEER=");
  Define("%VORN=, erst dann Text");
  const std::vector<Case> cases = {
      {"%name", "Hans Peter"},  // letter case of the name does not matter
      {"%name01", "Hans"},
      {"%name02", "Peter"},
      {"%name021", "P"},
      {"%name022.", "Pe."},
      {"%name03", ""},
      {"%name00", "Hans Peter"},
      {"%name001", "H"},
      {"%name0", "Hans Peter0"},  // no digit behind the 0: it stays
      {"%name0x", "Hans Peter0x"},
      {"%NAME09", ""},
      // An umlaut splits a word; "-" belongs to it.
      {"%WER01", "Frau"},
      {"%WER02", "M"},
      {"%WER03", "ller-L"},
      {"%WER04", "denscheidt"},
      // Leading separators are no word boundary.
      {"%VORN01", "erst"},
      {"%VORN03", "Text"},
      {"[%LEER]", "[]"},
      {"[%LEER02]", "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf(Expand(Cp(c.line))), c.expanded) << c.line;
}

TEST_F(ExpandTest, WhatFollowsANameDecidesWhetherItCounts) {
  Define("%NAME=Hans");
  const std::vector<Case> cases = {
      {"%jah %Jah", "1995 1995"},
      // A letter behind the first occurrence gives the built-in up for
      // the line; other built-ins still go ahead.
      {"%JAHR %JAH %TAG", "%JAHR %JAH 07"},
      {"%JAH %JAHR", "1995 %JAHR"},
      // Umlauts, ß, digits and punctuation do not hide a name.
      {"%JAHä %TAGß %MON5 %STD0 %NAMEü %NAME.", "1995ä 07ß März5 090 Hansü Hans."},
      // A user macro behind a letter ends the expansion of user macros.
      {"%NAMEN %NAME", "%NAMEN %NAME"},
      {"%NAME %NAMEN %NAME", "Hans %NAMEN %NAME"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf(Expand(Cp(c.line))), c.expanded) << c.line;
}

TEST_F(ExpandTest, AShorterNameBeforeALongerOneEndsTheLine) {
  Define("%A=kurz");
  Define("%AB=lang");
  Define("%C=drei");
  EXPECT_EQ(Expand("%AB und %C am %TAG1."), "%AB und %C am 7.");
  // The repeated search for %A meets %AB as well.
  EXPECT_EQ(Expand("%A, %C und %AB"), "kurz, %C und %AB");
  EXPECT_EQ(Expand("%C, %A"), "drei, kurz");
}

TEST_F(ExpandTest, MacrosAreTakenInListOrder) {
  Define("%EINS=1");
  Define("%ZWEI=<%DREI %EINS %JAH>");
  Define("%DREI=3");
  // A later macro in a value is replaced; an earlier macro and a built-in
  // stay as text.
  EXPECT_EQ(Expand("%ZWEI"), "<3 %EINS %JAH>");
}

TEST_F(ExpandTest, ALineWithoutPercentStaysAsItIs) {
  Define("%NAME=Hans");
  const std::string line = Cp("NAME JAH Grüße, 100 Euro; Tabs\tund  Blanks  ");
  EXPECT_EQ(Expand(line), line);
  EXPECT_EQ(Expand(""), "");
  EXPECT_EQ(Expand("% 100 %"), "% 100 %");
}

// A line keeps its bytes up to 65,535: what the expansion makes of a line
// of 250 characters stays whole; only what a replacement pushes beyond
// 65,535 bytes is cut, and the expansion says so.
TEST_F(ExpandTest, ALineGrowsUpToItsBytesAndIsCutBeyond) {
  const std::string value(20, 'v');
  Define("%LANG=" + value);
  const std::string big(1000, 'g');  // more than 255 characters: taken whole too
  Define("%GROSS=" + big);
  struct LongCase {
    std::string line;
    std::string expanded;
    bool cut;
  };
  const std::vector<LongCase> cases = {
      {"%LANG " + std::string(244, 'x'), value + " " + std::string(244, 'x'), false},
      {std::string(246, 'y') + "%WTG.ende", std::string(246, 'y') + "Dienstag.ende", false},
      {"[%GROSS] [%GROSS2] [%gross011]", "[" + big + "] [gg] [g]", false},
      {std::string(65000, 'y') + "%LANG %WTG", std::string(65000, 'y') + value + " Dienstag", false},
      {"%LANG " + std::string(65529, 'x'), (value + " " + std::string(65529, 'x')).substr(0, 65535), true},
      {std::string(65520, 'z') + "%WTG%WTG", std::string(65520, 'z') + std::string("DienstagDienstag").substr(0, 15),
       true},
  };
  for (const LongCase& c : cases) {
    const std::string expanded = Expand(c.line);
    EXPECT_EQ(expanded.size(), c.expanded.size()) << c.line.size();
    EXPECT_EQ(expanded, c.expanded) << c.line.size();
    EXPECT_EQ(cut, c.cut) << c.line.size();
  }
}

// A long line may hold a name more often than 255 times: every one counts.
TEST_F(ExpandTest, EveryOccurrenceOfALongLineIsReplaced) {
  Define("%N=ab");
  std::string line, expanded;
  for (int i = 0; i < 2000; ++i) line += "%N %TAG ", expanded += "ab 07 ";
  EXPECT_EQ(Expand(line), expanded);
  EXPECT_FALSE(cut);
}

// In a UTF-8 run the cut never splits a character, and an umlaut that a
// replacement moves stays a letter of the names searched after it.
TEST_F(ExpandTest, AUtf8LineIsCutBeforeACharacter) {
  SetRunEncoding(run, Encoding::Utf8);
  Define("%Ü=\xC3\xBC\xC3\xBC");  // "üü"
  Define("%XÄ=ok");
  EXPECT_EQ(Expand("%ü%xä %x\xC3\xA4"), "\xC3\xBC\xC3\xBCok ok");
  const std::string expanded = Expand(std::string(65532, 'a') + "%\xC3\x9C");
  EXPECT_EQ(expanded, std::string(65532, 'a') + "\xC3\xBC");  // the second ü would split
  EXPECT_TRUE(cut);
}

TEST_F(ExpandTest, AValueThatBringsBackItsOwnNameEnds) {
  Define("%X=%X");
  Define("%DANACH=ok");
  // The repetition is given up and the later macros still have their turn.
  EXPECT_EQ(Expand("[%X] %DANACH"), "[%X] ok");

  const std::vector<std::string> definitions = {"%Y=%Y.", "%Z=ab%Z", "%W=%W%W", "%V=%V1"};
  for (const std::string& d : definitions) {
    ClearMacros(run);
    Define(d);
    Define("%DANACH=ok");
    std::string name = d.substr(0, d.find('='));
    std::string expanded = Expand("[" + name + "] %DANACH");
    EXPECT_LE(expanded.size(), 65535u) << d;
    EXPECT_EQ(expanded.substr(0, 1), "[") << d;
    EXPECT_NE(expanded.find("ok"), std::string::npos) << d;
  }

  // As often as the line held the name as written, and 255 times more,
  // in a long line as in a short one; then the next macro has its turn.
  ClearMacros(run);
  Define("%Z=ab%Z");
  Define("%DANACH=ok");
  std::string ab;
  for (int i = 0; i < 257; ++i) ab += "ab";
  const std::string rest(60000, 'r');
  EXPECT_EQ(Expand("[%Z] [%Z] %DANACH " + rest), "[" + ab + "%Z] [%Z] ok " + rest);

  // Values that bring back the names of later macros, three at every step:
  // each name is replaced 255 times more than the line held it as written.
  ClearMacros(run);
  for (char c = 'A'; c < 'G'; ++c) {
    const std::string next = std::string("%Q") + static_cast<char>(c + 1);
    Define(std::string("%Q") + c + "=" + next + next + next);
  }
  Define("%QG=x");
  std::string left;  // 3 to the 6th places of %QG, 255 of them replaced
  for (int i = 255; i < 729; ++i) left += "%QG";
  EXPECT_EQ(Expand("[%QA]"), "[" + std::string(255, 'x') + left + "]");
}

}  // namespace
}  // namespace bausatz::testing

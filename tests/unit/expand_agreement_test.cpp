// ExpandLine against the plain reference walk on many generated lines and
// macro lists: lines with and without "%", built-in and macro names in
// either case, format digits, letters and umlauts behind names, values
// that bring back names.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/expand_reference.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// The seed is fixed, so each Generator hands out the same sequence again. Line and Definition draw
// from the one random state: an added or dropped draw changes every line and macro that comes
// after it.
struct Generator {
  std::mt19937 random{20260322};
  std::vector<std::string> names = {"%JAH", "%mon", "%TAG", "%WTG", "%Std", "%MIN",   "%SEK", "%HUN",
                                    "%DAT", "%zei", "%EUR", "%A",   "%AB",  "%N\x81", "%X"};
  const std::vector<std::string> pieces = {"%", "% ", "%-", " ",  "a", "Z", "\x84",         "\x81", "\xE1", "0",
                                           "1", "2",  "3",  "02", "9", ".", "100 % sicher", "%%",   "x"};

  // Gives 0 to n - 1. n must be at least 1, since n - 1 wraps around for 0.
  std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); }

  std::string Line() {
    std::string line;
    std::size_t parts = Below(12);
    for (std::size_t i = 0; i < parts; ++i)
      line += Below(3) == 0 ? names[Below(names.size())] : pieces[Below(pieces.size())];
    return line.substr(0, 255);
  }

  // "%NAME=value" with values that may hold names again.
  std::string Definition() {
    // Picks index 11 to 14, the last four names: %A, %AB, %N with an umlaut, and %X. The built-in
    // names stand before them, so a name added to the list has to keep this offset right.
    std::string name = names[11 + Below(4)];
    std::string value;
    std::size_t parts = Below(4);
    for (std::size_t i = 0; i < parts; ++i)
      value += Below(2) == 0 ? names[Below(names.size())] : pieces[Below(pieces.size())];
    // Keeps a value from beginning with a blank: " a" becomes "v a".
    if (value.starts_with(" ")) value.insert(0, "v");
    return name + "=" + value;
  }
};

TEST(ExpandAgreement, ExpandLineGivesWhatThePlainWalkGives) {
  Generator g;
  for (int list = 0; list < 60; ++list) {
    MemoryConsole console;
    bausatz::Run run(console, 1u << 20);
    DecodeNameTables(run);
    UseClockValues(run, FixedClock());
    std::size_t macros = g.Below(4);
    for (std::size_t i = 0; i < macros; ++i) {
      std::string d = g.Definition();
      // The position of "=" is the length of the name with its "%": for "%AB=x" the character in
      // front has code 3.
      AppendMacro(run, std::string(1, static_cast<char>(d.find('='))) + d);
    }
    for (int i = 0; i < 400; ++i) {
      const std::string line = g.Line();
      std::string fast = line;
      const bool fastCut = ExpandLine(run, fast);
      std::string plain = line;
      const bool plainCut = ReferenceExpandLine(run, plain);
      ASSERT_EQ(Utf(fast), Utf(plain)) << Utf(line);
      ASSERT_EQ(fastCut, plainCut) << Utf(line);
    }
  }
}

// Lines near and beyond 65,535 bytes: the cut, and names met more often
// than 255 times.
TEST(ExpandAgreement, LongLinesToo) {
  Generator g;
  for (int list = 0; list < 12; ++list) {
    MemoryConsole console;
    bausatz::Run run(console, 1u << 22);
    DecodeNameTables(run);
    UseClockValues(run, FixedClock());
    for (std::size_t i = 0, macros = g.Below(4); i < macros; ++i) {
      std::string d = g.Definition();
      AppendMacro(run, std::string(1, static_cast<char>(d.find('='))) + d);
    }
    for (int i = 0; i < 3; ++i) {
      std::string line(65535 - g.Below(2000), 'x');
      // The step of at least 1 ends the loop, and the margin of 300 keeps the 20 replaced bytes
      // inside the line, whose size changes with each replacement.
      for (std::size_t at = 0; at + 300 < line.size(); at += 1 + g.Below(600)) line.replace(at, 20, g.Line() + "  ");
      // Brings the line back to 65,496 to 65,535 bytes, so that a few longer values are enough to
      // reach the cut.
      line.resize(65535 - g.Below(40));
      std::string fast = line, plain = line;
      const bool fastCut = ExpandLine(run, fast);
      const bool plainCut = ReferenceExpandLine(run, plain);
      ASSERT_EQ(fast, plain);
      ASSERT_EQ(fastCut, plainCut);
    }
  }
}

TEST(ExpandAgreement, AMacroDefinedAfterAnExpansionIsSeen) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  UnscrambleText(run, texts::kPlaceholderNames, texts::kPlaceholderNamesKey, ToPlaceholderNames);
  std::string line = "[%QQ]";
  // This first expansion matters: whatever ExpandLine may keep from it must not hide the macro
  // appended afterwards.
  ExpandLine(run, line);
  EXPECT_EQ(line, "[%QQ]");
  AppendMacro(run, "\x03%QQ=ja");
  line = "[%QQ]";
  ExpandLine(run, line);
  EXPECT_EQ(line, "[ja]");
}

}  // namespace
}  // namespace bausatz::testing

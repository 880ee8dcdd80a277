// The stored texts: decoding, the check against the key, the destinations,
// the untouched random sequence, and the help text (help on a full device:
// stored_texts_posix_test.cpp).
#include "texts/stored_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// A stored text with its check key. text[0] is the length and the scrambled bytes follow it, so an
// array takes text[0] + 1 bytes. The enclosing namespace has a function of the same name, which
// this struct hides; calls to the function need the qualified name.
struct StoredText {
  const char* name;
  const unsigned char* text;
  std::uint16_t key;
};

// Builds name, bytes and key from one word, so that a text cannot be paired with the key of
// another.
#define BAUSATZ_TEXT(n) \
  StoredText { #n, texts::k##n, texts::k##n##Key }
const StoredText kAllTexts[] = {
    BAUSATZ_TEXT(Title),
    BAUSATZ_TEXT(Version),
    BAUSATZ_TEXT(Copyright),
    BAUSATZ_TEXT(Licence),
    BAUSATZ_TEXT(NoMailNotice),
    BAUSATZ_TEXT(BadOptionsPrefix),
    BAUSATZ_TEXT(KeyWaitPrompt),
    BAUSATZ_TEXT(HelpFirst),
    BAUSATZ_TEXT(HelpSecond),
    BAUSATZ_TEXT(PlaceholderNames),
    BAUSATZ_TEXT(MonthNames),
    BAUSATZ_TEXT(WeekdayNames),
    BAUSATZ_TEXT(NoOutputFileNamed),
    BAUSATZ_TEXT(XpsNotice),
    BAUSATZ_TEXT(MailModeCaption),
    BAUSATZ_TEXT(MailGenerate),
    BAUSATZ_TEXT(MailMerge),
    BAUSATZ_TEXT(HeaderKeyword),
    BAUSATZ_TEXT(MacroLineInvalid),
    BAUSATZ_TEXT(MacroNameReserved),
    BAUSATZ_TEXT(MacroNoHeader),
    BAUSATZ_TEXT(FixedText),
    BAUSATZ_TEXT(MenuStart),
    BAUSATZ_TEXT(MenuAuto),
    BAUSATZ_TEXT(MenuClear),
    BAUSATZ_TEXT(MenuKeys),
    BAUSATZ_TEXT(BrowseLeft),
    BAUSATZ_TEXT(BrowseMiddle),
    BAUSATZ_TEXT(BrowseRight),
    BAUSATZ_TEXT(SingleLeft),
    BAUSATZ_TEXT(SingleRight),
    BAUSATZ_TEXT(OwnTextPrompt),
    BAUSATZ_TEXT(ScreenOnlyNotice),
};
#undef BAUSATZ_TEXT

// A run on which no start-up has taken place, so its tables are not decoded yet. The console must
// stay declared before the run: members are initialised in that order, and the run's constructor
// is handed the console.
struct Bare {
  Bare() : run(console, 1u << 20) {}
  MemoryConsole console;
  bausatz::Run run;
};

// The decoded bytes of a stored text, taken from the file destination.
std::string Decoded(const unsigned char* text, std::uint16_t key) {
  // The file destination adds a line end to the text, which is cut off again here. The file is
  // closed before it is read back, so that nothing is left in a buffer. EXPECT is used because
  // ASSERT cannot stand in a function that returns a value.
  TempDir dir;
  Bare b;
  EXPECT_EQ(OpenWhole(OutputFile(b.run), dir.File("out")), 0);
  UnscrambleText(b.run, text, key, ToOutFile);
  CloseWhole(OutputFile(b.run));
  std::string bytes = dir.Read("out");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  return bytes.substr(0, bytes.size() - 2);
}

// Splits at CR LF and keeps empty pieces: "a", CR LF, CR LF, "b" gives "a", "" and "b". Even an
// empty text gives one empty line, so the result always has a first element.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

TEST(FrameStoredTexts, EveryTextDecodesAndPassesItsCheck) {
  for (const StoredText& t : kAllTexts) {
    Bare b;
    // HaltCode gives -1 when the call returns without ending the run, and the exit code otherwise.
    // Destination 8 checks the text without storing it anywhere.
    EXPECT_EQ(HaltCode([&] { UnscrambleText(b.run, t.text, t.key, 8); }), -1) << t.name;
    std::string plain = Decoded(t.text, t.key);
    EXPECT_EQ(plain.size(), t.text[0]) << t.name;
    EXPECT_GT(plain.size(), 0u) << t.name;
    EXPECT_EQ(plain.find('\0'), std::string::npos) << t.name;
  }
}

TEST(FrameStoredTexts, NoTextHoldsItsPlainWording) {
  for (const StoredText& t : kAllTexts) {
    // The length is passed explicitly because scrambled bytes may include a zero, which would end
    // a C string early.
    std::string stored(reinterpret_cast<const char*>(t.text + 1), t.text[0]);
    std::string plain = Decoded(t.text, t.key);
    EXPECT_NE(stored, plain) << t.name;
  }
}

// The check has to come before any output: at a failure the run ends with code 1, and neither the
// console nor the bad options text may have received a part of the text.
TEST(FrameStoredTexts, AlteredByteOrWrongKeyEndsTheRunSilently) {
  for (const StoredText& t : kAllTexts) {
    std::vector<unsigned char> altered(t.text, t.text + t.text[0] + 1);
    // First, middle and last byte of the text. With 20 text bytes the copy has 21, which gives
    // positions 1, 10 and 20. Position 0 is left alone, since a changed length would alter how
    // many bytes are read from the copy.
    for (std::size_t pos : {std::size_t{1}, altered.size() / 2, altered.size() - 1}) {
      // The lowest and the highest bit, so that a check that ignores either end of a byte is
      // noticed.
      for (unsigned char flip : {0x01, 0x80}) {
        std::vector<unsigned char> copy = altered;
        copy[pos] ^= flip;
        for (int destination : {0, 1, 3, 8}) {
          Bare b;
          EXPECT_EQ(HaltCode([&] { UnscrambleText(b.run, copy.data(), t.key, destination); }), 1)
              << t.name << " byte " << pos << " destination " << destination;
          EXPECT_EQ(b.console.Transcript(), "") << t.name;
          EXPECT_TRUE(BadOptions(b.run).empty()) << t.name;
        }
      }
    }
    Bare b;
    // The bytes are intact here and only one bit of the key differs. The cast is needed because ^
    // works on int.
    EXPECT_EQ(HaltCode([&] { UnscrambleText(b.run, t.text, static_cast<std::uint16_t>(t.key ^ 1), 8); }), 1) << t.name;
  }
}

// With length 0 there are no bytes to check, so key 0 passes and key 1 ends the run. An empty text
// still replaces its destination: the old "alt" is gone afterwards.
TEST(FrameStoredTexts, EmptyTextHasKeyZero) {
  const unsigned char empty[] = {0};
  Bare b;
  SetBadOptions(b.run, "alt");
  EXPECT_EQ(HaltCode([&] { UnscrambleText(b.run, empty, 0, ToBadOptionsText); }), -1);
  EXPECT_TRUE(BadOptions(b.run).empty());
  EXPECT_EQ(HaltCode([&] { UnscrambleText(b.run, empty, 1, 8); }), 1);
}

// The second generator starts from the same seed and makes the same draws but decodes nothing.
// Decoding may use the run's generator only if it puts the seed back, or else the two drift apart.
TEST(FrameStoredTexts, DecodingLeavesTheRandomSequenceAlone) {
  RandomGenerator untouched{0x12345678};
  Bare b;
  RandomOf(b.run).seed = 0x12345678;
  for (int round = 0; round < 3; ++round) {
    for (const StoredText& t : kAllTexts) UnscrambleText(b.run, t.text, t.key, 8);
    EXPECT_EQ(RandomOf(b.run).seed, untouched.seed);
    EXPECT_EQ(RandomOf(b.run).Draw(1000), untouched.Draw(1000));
  }
  std::vector<unsigned char> altered(texts::kTitle, texts::kTitle + texts::kTitle[0] + 1);
  altered[3] ^= 1;
  // HaltCode takes the halt, so the test goes on and can compare the seed after a failed check.
  HaltCode([&] { UnscrambleText(b.run, altered.data(), texts::kTitleKey, 8); });
  EXPECT_EQ(RandomOf(b.run).seed, untouched.seed) << "also when the check fails";
}

// The tests decode the same arrays over and over, which works only as long as decoding happens in
// a copy.
TEST(FrameStoredTexts, StoredTextIsNotChangedByDecoding) {
  std::vector<unsigned char> before(texts::kHelpFirst, texts::kHelpFirst + texts::kHelpFirst[0] + 1);
  Bare b;
  UnscrambleText(b.run, texts::kHelpFirst, texts::kHelpFirstKey, 8);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), texts::kHelpFirst));
}

TEST(FrameStoredTexts, ConsoleDestinationsWriteWithAndWithoutLineEnd) {
  std::string title = Decoded(texts::kTitle, texts::kTitleKey);
  for (int destination : {0, 1}) {
    Bare b;
    UnscrambleText(b.run, texts::kTitle, texts::kTitleKey, destination);
    // RowText comes without trailing blanks, so they are cut from the expected title as well. The
    // cursor check below still uses the full length, blanks included.
    EXPECT_EQ(b.console.RowText(1), title.substr(0, title.find_last_not_of(' ') + 1));
    // Destination 0 ends the line and leaves the cursor at column 1 of row 2. Destination 1 stays
    // in row 1, one column past the text.
    EXPECT_EQ(b.console.WhereY(), destination == 0 ? 2 : 1);
    EXPECT_EQ(b.console.WhereX(), destination == 0 ? 1 : static_cast<int>(title.size()) + 1);
  }
}

// The long text is stored first and the short one after it, so a destination that appended, or
// kept the tail of the old text, would show up. The assertion on the length makes sure that the
// cut at 126 characters really happens.
TEST(FrameStoredTexts, StringDestinationsAreReplacedAndCutToCapacity) {
  std::string help = Decoded(texts::kHelpFirst, texts::kHelpFirstKey);
  std::string shortText = Decoded(texts::kFixedText, texts::kFixedTextKey);
  ASSERT_GT(help.size(), 128u);
  Bare b;
  SetBadOptions(b.run, "alt");
  UnscrambleText(b.run, texts::kHelpFirst, texts::kHelpFirstKey, ToBadOptionsText);
  EXPECT_EQ(BadOptions(b.run), help.substr(0, 126));
  UnscrambleText(b.run, texts::kFixedText, texts::kFixedTextKey, ToBadOptionsText);
  EXPECT_EQ(BadOptions(b.run), shortText);
  // A text for a piece of a line comes whole.
  EXPECT_EQ(bausatz::testing::StoredText(b.run, texts::kHelpFirst, texts::kHelpFirstKey), help);
  // The qualified name reaches the function; plain StoredText would be the struct above.
  EXPECT_EQ(bausatz::testing::StoredText(b.run, texts::kFixedText, texts::kFixedTextKey), shortText);
  EXPECT_EQ(b.console.Transcript(), "");
}

// The help text serves as a text too long for each table. The sizes are records times width plus a
// length byte: 11 * 5 = 55, 12 * 10 = 120 and 7 * 11 = 77.
TEST(FrameStoredTexts, TableDestinationsAreCutToTheirSize) {
  std::string help = Decoded(texts::kHelpFirst, texts::kHelpFirstKey);
  Bare b;
  UnscrambleText(b.run, texts::kHelpFirst, texts::kHelpFirstKey, ToPlaceholderNames);
  UnscrambleText(b.run, texts::kHelpFirst, texts::kHelpFirstKey, ToMonthNames);
  UnscrambleText(b.run, texts::kHelpFirst, texts::kHelpFirstKey, ToWeekdayNames);
  EXPECT_EQ(PlaceholderTable(b.run), help.substr(0, 55));
  EXPECT_EQ(MonthTable(b.run), help.substr(0, 120));
  EXPECT_EQ(WeekdayTable(b.run), help.substr(0, 77));
}

TEST(FrameStoredTexts, OtherDestinationsOnlyVerify) {
  TempDir dir;
  for (int destination : {8, 9, 255}) {
    Bare b;
    SetBadOptions(b.run, "alt");
    // The output file is open during the call, so a destination number wrongly treated as the file
    // would leave at least a line end in it.
    ASSERT_EQ(OpenWhole(OutputFile(b.run), dir.File("out")), 0);
    UnscrambleText(b.run, texts::kTitle, texts::kTitleKey, destination);
    CloseWhole(OutputFile(b.run));
    EXPECT_EQ(dir.Read("out"), "");
    EXPECT_EQ(b.console.Transcript(), "");
    EXPECT_EQ(BadOptions(b.run), "alt");
    // The month table of a run without start-up is all zero, and it must still be so.
    EXPECT_EQ(MonthTable(b.run), std::string(120, '\0'));
  }
}

// Each record is a length byte followed by a field of fixed width. Record r starts at r * (width +
// 1), so the third month, r = 2, starts at byte 20.
TEST(FrameStoredTexts, TablesHoldRecordsOfTheirWidth) {
  struct Table {
    const char* name;
    const unsigned char* text;
    std::uint16_t key;
    std::size_t records, width;
  };
  const Table tables[] = {
      {"placeholders", texts::kPlaceholderNames, texts::kPlaceholderNamesKey, 11, 4},
      {"months", texts::kMonthNames, texts::kMonthNamesKey, 12, 9},
      {"weekdays", texts::kWeekdayNames, texts::kWeekdayNamesKey, 7, 10},
  };
  for (const Table& t : tables) {
    std::string plain = Decoded(t.text, t.key);
    // This has to be an ASSERT, because the loop below indexes the text by these numbers.
    ASSERT_EQ(plain.size(), t.records * (t.width + 1)) << t.name;
    for (std::size_t r = 0; r < t.records; ++r) {
      // Plain char may be signed; without the cast a length byte above 127 would turn negative and
      // be reported wrongly.
      auto length = static_cast<unsigned char>(plain[r * (t.width + 1)]);
      EXPECT_GE(length, 1) << t.name << " record " << r;
      EXPECT_LE(length, t.width) << t.name << " record " << r;
    }
  }
}

TEST(FrameStoredTexts, StartUpDecodesTheTablesInPlace) {
  TestRun t;
  ::testing::internal::CaptureStdout();
  t.Start({});  // ends at the missing definition file, after start-up
  ::testing::internal::GetCapturedStdout();
  // The decoded texts have exactly the size of their tables, so they can be compared whole,
  // without a cut.
  EXPECT_EQ(PlaceholderTable(t.run), Decoded(texts::kPlaceholderNames, texts::kPlaceholderNamesKey));
  EXPECT_EQ(MonthTable(t.run), Decoded(texts::kMonthNames, texts::kMonthNamesKey));
  EXPECT_EQ(WeekdayTable(t.run), Decoded(texts::kWeekdayNames, texts::kWeekdayNamesKey));
}

TEST(FrameHelp, EachHelpTextFitsAndEveryLineFitsTheScreen) {
  const StoredText helpTexts[] = {{"HelpFirst", texts::kHelpFirst, texts::kHelpFirstKey},
                                  {"HelpSecond", texts::kHelpSecond, texts::kHelpSecondKey}};
  for (const StoredText& t : helpTexts) {
    std::string plain = Decoded(t.text, t.key);
    // 255 is the most that the length byte can state.
    EXPECT_LE(plain.size(), 255u) << t.name;
    EXPECT_GT(plain.size(), 150u) << t.name;
    // The length is taken before the conversion to UTF-8, while one byte is one column; afterwards
    // an umlaut would count twice. 79 columns leave the last one of an 80-column row free, so no
    // line wraps.
    for (const std::string& line : Lines(plain)) EXPECT_LE(line.size(), 79u) << t.name << ": " << Utf(line);
  }
}

// The blank or colon after the letter is part of the search, so a slash and letter inside other
// wording do not count as the option. The line end between the two texts keeps their neighbouring
// lines apart.
TEST(FrameHelp, NamesEveryOptionOfTheCommandLine) {
  std::string help = Utf(Decoded(texts::kHelpFirst, texts::kHelpFirstKey)) + "\r\n" +
                     Utf(Decoded(texts::kHelpSecond, texts::kHelpSecondKey));
  for (const char* option :
       {"/A ", "/B ", "/K ", "/M ", "/P ", "/S ", "/U ", "/V ", "/W ", "/? ", "/H ", "/X:", "/Y:", "/Z:"})
    EXPECT_NE(help.find(option), std::string::npos) << option << "\n" << help;
}

// GoogleTest reads the captured standard output back in text mode on
// Windows, which turns CR LF into LF: these run where the capture keeps
// the bytes.
#ifndef _WIN32
TEST(FrameHelp, GoesToStandardOutputAndNotToTheScreen) {
  Bare b;
  ::testing::internal::CaptureStdout();
  ShowHelp(b.run);
  std::string out = ::testing::internal::GetCapturedStdout();
  // Each of the two texts is followed by its own line end, the last one too.
  std::string expected = Utf(Decoded(texts::kHelpFirst, texts::kHelpFirstKey)) + "\r\n" +
                         Utf(Decoded(texts::kHelpSecond, texts::kHelpSecondKey)) + "\r\n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(b.console.Transcript(), "");
  // ShowHelp returns to its caller without stopping the run, and it leaves the output file closed
  // for later use.
  EXPECT_FALSE(Stopped(b.run));
  EXPECT_FALSE(OutputFile(b.run).IsOpen());
}

TEST(FrameHelp, HelpRunShowsTheTitleOnTheScreenOnly) {
  TestRun t;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(t.Start({"/?"}), 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string title = Utf(Decoded(texts::kTitle, texts::kTitleKey));
  EXPECT_NE(t.Screen().find(title.substr(0, title.find_last_not_of(' ') + 1)), std::string::npos) << t.Screen();
  // Title and help must not mix: the title stays out of standard output, which begins directly
  // with the first help text, and the first help line stays off the screen.
  EXPECT_EQ(out.find(title), std::string::npos);
  std::string help = Utf(Decoded(texts::kHelpFirst, texts::kHelpFirstKey));
  EXPECT_EQ(out.substr(0, help.size()), help);
  EXPECT_EQ(t.Screen().find(Utf(Lines(Decoded(texts::kHelpFirst, texts::kHelpFirstKey))[0])), std::string::npos);
}
#endif

}  // namespace
}  // namespace bausatz::testing

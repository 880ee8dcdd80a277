// The text module: the decision on a file's encoding, counts, widths and
// cuts, case folding, names, word characters and the conversions.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace bausatz {
namespace {

constexpr Encoding U = Encoding::Utf8;
constexpr Encoding C = Encoding::Cp437;

// The first line with a byte from 80 hex on is checked as a whole: it is UTF-8 if all of it is
// valid, otherwise CP437. Later lines are not asked, and a text without such a byte stays
// undecided. There is no third answer, so Latin-1 text also counts as CP437.
TEST(Text, DecidesTheEncodingFromTheFirstLineWithAByteAbove7F) {
  struct Case {
    const char* what;
    std::string bytes;
    FileEncoding expected;
  };
  const Case cases[] = {
      {"pure ASCII", "a.txt\r\n_!\r\nHallo\r\n", FileEncoding::Undecided},
      {"empty", "", FileEncoding::Undecided},
      {"UTF-8 umlauts",
       "a.txt\n_!\nGr\xC3\xBC\xC3\x9F"
       "e\n",
       FileEncoding::Utf8},
      {"UTF-8 after a BOM",
       "\xEF\xBB\xBF"
       "a.txt\n",
       FileEncoding::Utf8},
      {"euro sign and quotes", "5 \xE2\x82\xAC \xE2\x80\x9Ex\xE2\x80\x9C\n", FileEncoding::Utf8},
      {"a four-byte character", "\xF0\x9F\x98\x80\n", FileEncoding::Utf8},
      {"CP437 umlauts",
       "Gr\x81\xE1"
       "e\r\n",
       FileEncoding::Cp437},
      {"Latin-1 umlauts",
       "Gr\xFC\xDF"
       "e\r\n",
       FileEncoding::Cp437},
      {"CP437 box drawing", "\xC9\xCD\xBB\r\n", FileEncoding::Cp437},
      // CP437 "ßäü" is E1 84 81, a valid UTF-8 sequence (U+1101): no byte
      // tells it apart, and the line decides for UTF-8.
      {"CP437 that is valid UTF-8", "\xE1\x84\x81\r\n", FileEncoding::Utf8},
      // The same three bytes with another CP437 character behind them on
      // the line: that one is no UTF-8, so the line is CP437.
      {"valid start, invalid later on the line", "\xE1\x84\x81 \x94\r\n", FileEncoding::Cp437},
      {"invalid on a later line does not count", "\xC3\xA4\n\x94\n", FileEncoding::Utf8},
      {"overlong form", "\xC0\xAF\n", FileEncoding::Cp437},
      {"surrogate", "\xED\xA0\x80\n", FileEncoding::Cp437},
      {"above U+10FFFF", "\xF4\x90\x80\x80\n", FileEncoding::Cp437},
      {"cut off at the end", "Gr\xC3", FileEncoding::Cp437},
  };
  for (const Case& c : cases) EXPECT_EQ(DecideEncoding(c.bytes), c.expected) << c.what;
  EXPECT_TRUE(StartsWithBom("\xEF\xBB\xBFx"));
  // Two of the three bytes are not yet a BOM.
  EXPECT_FALSE(StartsWithBom("\xEF\xBB"));
}

TEST(Text, CountsAndCutsCharactersNotBytes) {
  const std::string gruesse =
      "Gr\xC3\xBC\xC3\x9F"
      "e";  // Grüße
  // The same seven bytes are five characters in UTF-8, where ü and ß take two bytes each, and
  // seven in CP437.
  EXPECT_EQ(CharCount(U, gruesse), 5u);
  EXPECT_EQ(CharCount(C, gruesse), 7u);
  // CutToChars gives a length in bytes, not in characters: G and r take one byte each and ü two,
  // which makes 4.
  EXPECT_EQ(CutToChars(U, gruesse, 3), 4u);  // "Grü"
  EXPECT_EQ(CutToChars(C, gruesse, 3), 3u);
  // A limit above the number of characters gives the whole text.
  EXPECT_EQ(CutToChars(U, gruesse, 99), gruesse.size());
  // An invalid byte is a character of its own.
  EXPECT_EQ(CharCount(U,
                      "a\xFF"
                      "b"),
            3u);
  EXPECT_EQ(CutToChars(U, "\xE2\x82\xAC\xE2\x82\xAC", 1), 3u);
}

TEST(Text, DisplayWidthsFollowTheEastAsianWidth) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"ASCII", "abc", 3},
      {"umlauts", "\xC3\xA4\xC3\xB6\xC3\xBC", 3},
      {"wide CJK", "\xE6\x97\xA5\xE6\x9C\xAC", 4},  // 日本
      {"combining mark", "e\xCC\x81", 1},           // e + U+0301
      {"full-width A", "\xEF\xBC\xA1", 2},          // Ａ
      {"euro", "\xE2\x82\xAC", 1},
      {"invalid byte", "\xFF", 1},
      {"C1 control", "\xC2\x9B", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(U, c.text), c.width) << c.what;
  // In CP437 each byte takes one column, so the three bytes that are one wide character in UTF-8
  // count as 3 and not as 2.
  EXPECT_EQ(DisplayWidth(C, "\xE6\x97\xA5"), 3u);
}

TEST(Text, CutsToColumnsWithoutSplittingACharacter) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t columns;
    std::size_t bytes;
    std::size_t width;
  };
  // The width reached can be less than the columns asked for: with two columns, "a" leaves one
  // free, which the wide character does not fit into, so the cut is after 1 byte at width 1. A
  // combining mark has width 0 and is still taken when the columns are used up, hence 3 bytes for
  // one column.
  const Case cases[] = {
      {"fits", "ab", 5, 2, 2},
      {"ASCII cut", "abcdef", 4, 4, 4},
      {"umlaut kept whole",
       "a\xC3\xA4"
       "b",
       2, 3, 2},
      {"wide character left out", "a\xE6\x97\xA5", 2, 1, 1},
      {"wide character fits", "a\xE6\x97\xA5", 3, 4, 3},
      {"combining mark stays with its letter", "e\xCC\x81x", 1, 3, 1},
  };
  for (const Case& c : cases) {
    // No row expects 99, so a width that CutToWidth failed to write would show.
    std::size_t width = 99;
    EXPECT_EQ(CutToWidth(U, c.text, c.columns, &width), c.bytes) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
  }
}

TEST(Text, SearchFoldsCaseFullyInUtf8AndByUpcaseGermanInCp437) {
  // In UTF-8 ß folds to ss, so both sides become "grüsse". A fold can therefore have another
  // length than its text, and places in it are not places in the text.
  EXPECT_EQ(SearchFold(U,
                       "GR\xC3\x9C\xC3\x9F"
                       "E"),
            SearchFold(U, "gr\xC3\xBCsse"));  // GRÜßE, grüsse
  EXPECT_EQ(SearchFold(U, "GR\xC3\x9CSSE"), SearchFold(U,
                                                       "gr\xC3\xBC\xC3\x9F"
                                                       "e"));                         // GRÜSSE, grüße
  EXPECT_EQ(SearchFold(U, "\xC3\x89t\xC3\xA9"), SearchFold(U, "\xC3\xA9T\xC3\x89"));  // Été, éTÉ
  EXPECT_EQ(SearchFold(U, "a\xFF"), "a\xFF");
  // The CP437 fold goes to capitals and leaves ß alone, so here ß does not match SS as it does in
  // UTF-8.
  EXPECT_EQ(SearchFold(C,
                       "gr\x81\xE1"
                       "e"),
            "GR\x9A\xE1"
            "E");  // ß stays
}

// FindFolded against its plain meaning: the text folded whole, the needle
// found in it, the place mapped back to the characters it lies in.
FoldedMatch PlainFind(std::string_view s, std::string_view needle, std::size_t from) {
  // An empty needle is found at once where the search begins and covers no character.
  if (needle.empty()) return {from, from, from};
  // The fold starts at from, so p counts bytes of the folded rest and not of s.
  const std::size_t p = SearchFold(U, s.substr(from)).find(needle);
  if (p == std::string::npos) return {};
  FoldedMatch m;
  std::size_t foldedEnd = 0;  // where the fold of the characters so far ends
  for (std::size_t i = from; i < s.size();) {
    const std::size_t length = CharAt(U, s, i).length;
    foldedEnd += SearchFold(U, s.substr(i, length)).size();
    // The match starts in the first character whose fold reaches beyond p. For "se" in "Straße"
    // the fold is "strasse" and p is 5. The fold of ß ends at 6, so start is 4 and charEnd is 6,
    // although the match takes only the second s.
    if (m.start == std::string::npos && p < foldedEnd) m = {i, i + length, 0};
    // The same character can also hold the end, so this is tested in the same pass. In the example
    // p + 2 = 7 is reached with the final e, and the end is 7.
    if (m.start != std::string::npos && p + needle.size() <= foldedEnd) {
      m.end = i + length;
      return m;
    }
    i += length;
  }
  return {};
}

TEST(Text, FindFoldedFindsWhatTheWholeFoldFinds) {
  struct Case {
    const char* what;
    std::string text, key;
    bool found;
  };
  const Case cases[] = {
      {"ASCII line, letter case aside", "Die Nadel im Heuhaufen", "nadel im heu", true},
      {"ASCII line without it", "Die Nadel im Heuhaufen", "nadeln", false},
      {"umlaut, either case", "LIEBE GRÜSSE AUS MÜNCHEN", "münchen", true},
      {"umlaut key on an ASCII line", "Muenchen und Munchen", "münchen", false},
      {"ß finds SS", "Liebe GRÜSSE", "grüße", true},
      {"SS finds ß", "Liebe Grüße", "GRÜSSE", true},
      {"ẞ finds ss", "GRÜẞE", "grüsse", true},
      {"one s of ß", "Straße", "as", true},
      {"the second s of ß", "Straße", "se", true},
      {"a line of ASCII and umlauts", "Alternative 0000042 mit einer Zeile gewöhnlichen Textes", "ZEILE GEWÖHN", true},
      {"a key above 7F against ASCII lines", "Alternative 0000042 mit einer Zeile gewohnlichen Textes", "gewöhn",
       false},
      {"É and é", "Été en ville", "ÉTÉ EN", true},
      {"the Kelvin sign folds to k", "100 \u212A heiß", "100 k", true},
      {"the ligature fi", "\uFB01sch", "FISCH", true},
      {"a byte that is no UTF-8",
       "a\xFF"
       "b",
       "\xFF"
       "B",
       true},
      {"empty key", "Hallo", "", true},
  };
  for (const Case& c : cases) {
    // FindFolded expects a needle that is already folded and folds only the text itself.
    const std::string needle = SearchFold(U, c.key);
    const FoldedMatch got = FindFolded(c.text, needle);
    EXPECT_EQ(got.start != std::string_view::npos, c.found) << c.what;
    // This checks the table's own column by the plain way, so a wrong entry in a row is not taken
    // for a fault of FindFolded.
    EXPECT_EQ(SearchFold(U, c.text).find(needle) != std::string::npos, c.found) << c.what;
    const FoldedMatch want = PlainFind(c.text, needle, 0);
    EXPECT_EQ(got.start, want.start) << c.what;
    // charEnd is compared as well, because it differs from end as soon as a match covers more than
    // one character.
    EXPECT_EQ(got.charEnd, want.charEnd) << c.what;
    EXPECT_EQ(got.end, want.end) << c.what;
  }
}

TEST(Text, FindFoldedAgreesWithTheWholeFoldOnMixedText) {
  // Pieces that fold to more or fewer bytes, to ASCII from above 7F, and
  // bytes that are no UTF-8; lines long enough to cross sixteen-byte steps.
  const std::vector<std::string> pieces = {"a",        "S",      "s",  "ss",      "SS",     "ß",      "ẞ",
                                           "ä",        "Ä",      "e",  "é",       "É",      " ",      "\uFB01",
                                           "fi",       "\u212A", "k",  "\u0130",  "i",      "\xFF",   "\xC3",
                                           "\xE2\x82", "€",      "日", "e\u0301", "Straße", "STRASSE"};
  // The keys C3 and A4 hex are the two bytes of ä. The plain search compares bytes and finds them
  // inside that letter, and the match then covers the whole letter: for A4 in "ä" the start is 0
  // and the end 2.
  const std::vector<std::string> keys = {"s",    "ss",      "sa",      "ß",   "ä", "fi", "k",    "i",   "é",
                                         "\xFF", "strasse", "e\u0301", "a s", "€", "日", "\xC3", "sss", "\xA4"};
  // The fixed seed gives the same texts in every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 30);
    for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
    for (const std::string& key : keys) {
      const std::string needle = SearchFold(U, key);
      // The search starts at each character in turn, never within one, and once at the very end of
      // the text.
      for (std::size_t from = 0; from <= text.size(); from += CharAt(U, text, from).length) {
        const FoldedMatch got = FindFolded(text, needle, from);
        const FoldedMatch want = PlainFind(text, needle, from);
        // The first difference ends the test, and the message holds the round, key, start and text
        // needed to repeat it.
        ASSERT_EQ(got.start, want.start) << round << " " << key << " " << from << " " << text;
        ASSERT_EQ(got.charEnd, want.charEnd) << round << " " << key << " " << from << " " << text;
        ASSERT_EQ(got.end, want.end) << round << " " << key << " " << from << " " << text;
        // At the end there is no character to step over, so the loop has to stop before CharAt is
        // asked for its length.
        if (from == text.size()) break;
      }
    }
  }
}

TEST(Text, NamesUpcaseOnlyAToZAndTheUmlauts) {
  // é has a capital form and stays small all the same, unlike in SearchFold, where É and é are
  // equal.
  EXPECT_EQ(UpcaseNames(U, "br\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9.txt"),
            "BR\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9.TXT");  // ä ö ü up, ß é stay
  EXPECT_EQ(UpcaseNames(C, "br\x84\x94\x81\xE1.txt"), "BR\x8E\x99\x9A\xE1.TXT");
}

TEST(Text, WordCharactersAreLettersAndDigitsInUtf8) {
  // Only the first character of the string is judged, so each call passes a single one.
  auto word = [](Encoding e, const std::string& s) { return IsWordChar(e, CharAt(e, s, 0)); };
  EXPECT_TRUE(word(U, "\xC3\xBC"));       // ü
  EXPECT_TRUE(word(U, "\xE6\x97\xA5"));   // 日
  EXPECT_TRUE(word(U, "\xD9\xA3"));       // Arabic-Indic digit three
  EXPECT_FALSE(word(U, "\xE2\x82\xAC"));  // €
  EXPECT_FALSE(word(U, "\xC2\xA0"));      // no-break space
  // The hyphen counts as part of a word, the full stop does not.
  EXPECT_TRUE(word(U, "-"));
  EXPECT_FALSE(word(U, "."));
  EXPECT_FALSE(word(C, "\x81"));  // CP437 ü: the Parts' rule
  EXPECT_TRUE(word(C, "7"));
}

TEST(Text, ConvertsBetweenCp437AndUtf8) {
  EXPECT_EQ(ConvertText("Gr\x81\xE1"
                        "e",
                        C, U),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  // The counter covers the characters that became a question mark, here the euro sign and the
  // dash. ü and ß have codes in CP437 and are not counted.
  std::size_t replaced = 0;
  EXPECT_EQ(ConvertText("5 \xE2\x82\xAC \xE2\x80\x93 gr\xC3\xBC\xC3\x9F"
                        "e",
                        U, C, &replaced),
            "5 ? ? gr\x81\xE1"
            "e");
  EXPECT_EQ(replaced, 2u);
  EXPECT_EQ(ConvertText("\x01\x1A", C, U), "\x01\x1A");  // control bytes stay
  EXPECT_EQ(ConvertText("x\xFFy", U, C), "x\xFFy");      // invalid bytes stay
  // With the same encoding on both sides the text comes back as it was.
  EXPECT_EQ(ConvertText("same", U, U), "same");
}

TEST(Text, Utf8ToCp437TakesOnlyStrictSequencesAndKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    std::string utf8, cp437;
  };
  // A question mark stands only for a valid character without a code, so the three bytes of the
  // euro sign become one. Bytes that form no valid sequence are kept one by one: C0 80 is neither
  // read as a NUL nor replaced, and a lead byte cut off at the end stays too.
  const Case cases[] = {
      {"umlauts", "gr\xC3\xBC\xC3\x9F", "gr\x81\xE1"},
      {"no code in CP437", "\xE2\x82\xAC", "?"},
      {"overlong NUL",
       "A\xC0\x80"
       "B",
       "A\xC0\x80"
       "B"},
      {"overlong slash", "\xE0\x80\xAF", "\xE0\x80\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"cut off", "x\xC3", "x\xC3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.what;
}

}  // namespace
}  // namespace bausatz

// A definition file read as code page 437 whose bytes above 7F look like
// German text in Latin-1 or Windows-1252 is named once, with its line and
// how to convert it, and read as before; CP437 text, its box characters
// included, is never taken for Latin-1.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "support/definition_read.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

constexpr std::size_t npos = std::string_view::npos;

TEST(Latin1Guess, UmlautsInsideWordsAndNoCp437UmlautMakeLatin1) {
  const struct {
    const char* what;
    std::string bytes;
    std::size_t found;
  } cases[] = {
      // Latin-1 (and Windows-1252) German text.
      {"Grüße",
       "Gr\xFC\xDF"
       "e",
       2},
      {"Müller", "Herr M\xFCller", 6},
      {"Straße",
       "Stra\xDF"
       "e",
       4},
      {"ÄÖÜ inside capitals", "B\xC4R und M\xD6WE", 1},
      {"the first of several",
       "\xDC"
       "ber Gr\xF6\xDF"
       "e und M\xFCller",
       7},
      // CP437: box characters share codes with Latin-1's umlauts.
      {"a line of ─ (C4)", "\xC4\xC4\xC4\xC4\xC4\xC4", npos},
      {"▄ (DC) and ▀ (DF) as blocks", "\xDC\xDC \xDF\xDF", npos},
      {"a box with text", "\xDA\xC4\xC4\xBF\r\n\xB3Text\xB3\r\n\xC0\xC4\xC4\xD9", npos},
      {"─ between letters, and a CP437 umlaut elsewhere",
       "a\xC4"
       "b \x84",
       npos},
      {"CP437 Grüße",
       "Gr\x81\xE1"
       "e",
       npos},
      {"CP437 ä after a Latin-1 word", "M\xFCller und B\x84r", npos},
      {"an umlaut at a word's start only",
       "\xDC"
       "ber \xC4rger",
       npos},
      {"at a word's end only", "Caf\xE9 Ol\xE9", npos},
      {"no byte above 7F", "Hallo", npos},
      {"Windows-1252 „ (84) counts as CP437 ä", "\x84M\xFCller\x93", npos},
  };
  for (const auto& c : cases) EXPECT_EQ(FindLatin1Word(c.bytes), c.found) << c.what;
}

std::string Note(int line) {
  return StoredTail(texts::kLatin1Start, texts::kLatin1StartKey) + std::to_string(line) +
         StoredTail(texts::kLatin1End, texts::kLatin1EndKey);
}

// What the reading wrote after its first line, as one text: the rows of
// the screen's wrap joined again.
std::string Written(const DefinitionRead& r) {
  const std::string& all = r.console.Transcript();
  std::string out;
  for (std::size_t i = all.find('\n') + 1; i > 0 && i < all.size(); ++i)
    if (all[i] != '\n') out += all[i];
  return out;
}

TEST(Latin1Guess, TheReadingSaysSoOnceWithTheLineAndReadsAsBefore) {
  DefinitionRead r(
      "brief.txt b\r\n_!\r\nSehr geehrter Herr M\xFCller,\r\nviele Gr\xFC\xDF"
      "e\r\n");
  EXPECT_FALSE(Stopped(r.run));
  EXPECT_EQ(Written(r), Note(3));
  EXPECT_EQ(RunEncoding(r.run), Encoding::Cp437);
  EXPECT_EQ(r.Lines()[1],
            "viele Gr\xFC\xDF"
            "e");
  // LF line ends, and a file that is UTF-8 or CP437 text, say nothing.
  DefinitionRead lf("brief.txt b\n_!\n\nM\xFCller\n");
  EXPECT_EQ(Written(lf), Note(4));
  for (const std::string& other : {std::string("brief.txt b\r\n_!\r\nM\xC3\xBCller\r\n"),
                                   std::string("brief.txt b\r\n_!\r\nM\x81ller \xC4\xC4\r\n")}) {
    DefinitionRead quiet(other);
    EXPECT_EQ(quiet.Messages(), "") << other;
  }
}

}  // namespace
}  // namespace bausatz::testing

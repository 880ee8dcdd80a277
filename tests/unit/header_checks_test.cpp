// The header's guards against writing a wrong file: a file with output
// files but no section, names with control characters, and names longer
// than a token (output files that are the files the run reads, by links
// and names of another case: header_checks_posix_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "support/definition_read.h"
#include "support/store_dump.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// Only a to z are upper-cased, as the header does.
std::string Upper(std::string s) {
  // The parameter is a copy, so the caller keeps the name as typed and can compare both spellings.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string NoSection() { return StoredTail(texts::kNoSection, texts::kNoSectionKey); }

TEST(HeaderChecks, OutputFilesWithoutAnySectionAreRefused) {
  const struct {
    const char* what;
    std::string file;
    std::string messages;
  } cases[] = {
      {"a shopping list", "Einkaufsliste\r\nMilch und Brot\r\nnotes.md\r\n",
       "Fehler in Zeile 3 der Definitionsdatei:\n" + NoSection()},
      {"a header with comments after it", "a.txt\r\n: Kommentar\r\n\r\n",
       "Fehler in Zeile 3 der Definitionsdatei:\n" + NoSection()},
      {"blank and comment lines only", "\r\n  \r\n: nur Kommentar\r\n", ""},
      {"a skipped section is a section", "a.txt\r\n_%\r\nText\r\n", ""},
      {"an empty section is one", "a.txt\r\n_!\r\n", ""},
  };
  for (const auto& c : cases) {
    DefinitionRead r(c.file);
    EXPECT_EQ(r.Messages(), c.messages) << c.what;
    EXPECT_EQ(Stopped(r.run), !c.messages.empty()) << c.what;
  }
}

TEST(HeaderChecks, AShoppingListWritesNothingAndEndsWithExitCodeOne) {
  TestRun t;
  t.dir.Write("notes.md", "Wichtig\r\n");
  // Each line reads as a header line, so the first word of each is taken as an output file. The
  // third names an existing file by its full path, which the run must leave as it was.
  t.dir.Write("liste", "Einkaufsliste\r\nMilch und Brot\r\n" + t.dir.File("notes.md") + "\r\n");
  EXPECT_EQ(t.Start({t.dir.File("liste"), "/K"}), 1);
  EXPECT_NE(t.Screen().find("Fehler in Zeile 3 der Definitionsdatei:\n" + NoSection()), std::string::npos)
      << t.Screen();
  EXPECT_EQ(t.dir.Read("notes.md"), "Wichtig\r\n");
  EXPECT_FALSE(t.dir.Exists("Einkaufsliste"));
  EXPECT_FALSE(t.dir.Exists("Milch"));
}

TEST(HeaderChecks, ANameWithAControlCharacterIsAnErrorOfItsLine) {
  // The first name is given with its length of 6, since a plain literal would end at the zero
  // byte. The literal after "\x01" is split because the b would count as another hex digit. In the
  // message each control character appears as "?".
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {std::string("o\0.txt", 6), "O?.TXT"},
      {"a\x01"
       "b.txt",
       "A?B.TXT"},
      {"vt\vhere.txt", "VT?HERE.TXT"},  // a tab separates: see the tab cases of the header
      {"esc\x1b[2J.txt", "ESC?[2J.TXT"},
      {"del\x7f.txt", "DEL?.TXT"},
      {"\x1f", "?"},
  };
  for (const auto& c : cases) {
    DefinitionRead r("gut.txt g\r\n" + c.name + " x\r\n_!\r\nText\r\n");
    EXPECT_EQ(r.Messages(),
              "Fehler in Zeile 2 der Definitionsdatei:\nDateiname \"" + c.shown + "\" enthält ein Steuerzeichen!")
        << c.shown;
    EXPECT_EQ(DumpStore(r.run), "FILE GUT.TXT abbr=G desc=\"\" mark= \n") << c.shown;
  }
}

TEST(HeaderChecks, ControlCharactersElsewhereInTheLineStayAllowed) {
  // Only the file name is checked for control characters; here they sit in the abbreviation and
  // the description, and both are stored with them.
  DefinitionRead r(
      "brief.txt b\x01"
      "c Text\x02mit\r\n_!\r\n");
  EXPECT_EQ(r.Messages(), "");
  ASSERT_NE(FirstOutputFile(r.run), nullptr);
  EXPECT_EQ(View(FirstOutputFile(r.run)->abbreviation),
            "B\x01"
            "C");
  EXPECT_EQ(View(FirstOutputFile(r.run)->description), "TEXT\x02MIT");
}

TEST(HeaderChecks, ALongNameIsKeptWholeAndTheOtherTokensAreCut) {
  // The name has 124 characters and is kept whole in both spellings, while the abbreviation of 100
  // is cut to 79.
  const std::string longName = std::string(120, 'n') + ".txt";
  DefinitionRead r(longName + " " + std::string(100, 'k') + " dd\r\n_%\r\n");
  EXPECT_EQ(r.Messages(), "");
  ASSERT_NE(FirstOutputFile(r.run), nullptr);
  EXPECT_EQ(View(FirstOutputFile(r.run)->name), Upper(longName));
  EXPECT_EQ(View(FirstOutputFile(r.run)->typedName), longName);
  EXPECT_EQ(View(FirstOutputFile(r.run)->abbreviation), std::string(79, 'K'));
}

TEST(HeaderChecks, AWholeRunWritesTheFileOfTheLongName) {
  TestRun t;
  const std::string longName = std::string(150, 'l') + ".txt";
  // The second name is the first 79 characters of the first. If names were cut like other tokens,
  // both header lines would mean the same file; instead each section must reach its own.
  t.dir.Write("def.dat", longName + " l\r\n" + longName.substr(0, 79) + " k\r\n_! l\r\nLang\r\n_! k\r\nKurz\r\n");
  EXPECT_EQ(t.Start({"/K", t.dir.File("def.dat")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read(longName), "Lang\r\n");
  EXPECT_EQ(t.dir.Read(longName.substr(0, 79)), "Kurz\r\n");
}

}  // namespace
}  // namespace bausatz::testing

// The header's guards against writing a wrong file: a file with output
// files but no section, names with control characters, output files that
// are the files the run reads, and names longer than a token.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/definition_read.h"
#include "support/store_dump.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// Only a to z are upper-cased, as the header does.
std::string Upper(std::string s) {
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
  t.dir.Write("liste", "Einkaufsliste\r\nMilch und Brot\r\n" + t.dir.File("notes.md") + "\r\n");
  EXPECT_EQ(t.Start({t.dir.File("liste"), "/K"}), 1);
  EXPECT_NE(t.Screen().find("Fehler in Zeile 3 der Definitionsdatei:\n" + NoSection()), std::string::npos)
      << t.Screen();
  EXPECT_EQ(t.dir.Read("notes.md"), "Wichtig\r\n");
  EXPECT_FALSE(t.dir.Exists("Einkaufsliste"));
  EXPECT_FALSE(t.dir.Exists("Milch"));
}

TEST(HeaderChecks, ANameWithAControlCharacterIsAnErrorOfItsLine) {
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

TEST(HeaderChecks, AnOutputFileThatIsAFileTheRunReadsIsRefused) {
  const struct {
    const char* what;
    const char* name;  // on the second header line
    const char* mode;  // of the mail file post.txt, or none
    const char* is;    // the message's ending; null: accepted
  } cases[] = {
      {"the definition file", "def.dat", nullptr, " ist die Definitionsdatei!"},
      // An output file's own name is taken as spelled: DEF.DAT is another file.
      {"the definition file's name in capitals", "DEF.DAT", nullptr, nullptr},
      {"by another path", "./unter/../def.dat", nullptr, " ist die Definitionsdatei!"},
      {"a hard link to it", "hart.txt", nullptr, " ist die Definitionsdatei!"},
      {"a symbolic link to it", "weich.txt", nullptr, " ist die Definitionsdatei!"},
      {"the macro file in mode Z", "bausatz.MAK", "Z", " ist die Makrodatei!"},
      {"the mail file in mode Z", "post.txt", "Z", " ist die Mail-Datei!"},
      {"a link to the mail file", "post-link.txt", "Z", " ist die Mail-Datei!"},
      {"a file not there yet", "neu.txt", "Z", nullptr},
      {"another existing file", "anders.txt", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    TestRun t;
    std::filesystem::create_directory(t.dir.File("unter"));
    const std::string def = "a.txt\r\n" + std::string(c.name) + " n\r\n_!\r\nText\r\n";
    t.dir.Write("def.dat", def);
    t.dir.Write("bausatz.MAK", "BAUSATZ A\r\n");
    t.dir.Write("post.txt", "Hallo\r\n");
    t.dir.Write("anders.txt", "Anders\r\n");
    ASSERT_EQ(link(t.dir.File("def.dat").c_str(), t.dir.File("hart.txt").c_str()), 0);
    ASSERT_EQ(symlink("def.dat", t.dir.File("weich.txt").c_str()), 0);
    ASSERT_EQ(link(t.dir.File("post.txt").c_str(), t.dir.File("post-link.txt").c_str()), 0);
    std::vector<std::string> args = {"/K", t.dir.File("def.dat")};
    if (c.mode != nullptr) args.push_back(std::string("/") + c.mode + ":" + t.dir.File("post.txt"));
    int code = t.Start(args);
    if (c.is == nullptr) {
      EXPECT_EQ(code, 0) << c.what << "\n" << t.Screen();
      EXPECT_EQ(t.dir.Read("def.dat"), def) << c.what;
      continue;
    }
    EXPECT_EQ(code, 1) << c.what;
    EXPECT_NE(t.Screen().find("Fehler in Zeile 2 der Definitionsdatei:\nAusgabedatei \"" + Upper(c.name) + "\"" + c.is),
              std::string::npos)
        << c.what << "\n"
        << t.Screen();
    EXPECT_EQ(t.dir.Read("def.dat"), def) << c.what;
    EXPECT_EQ(t.dir.Read("bausatz.MAK"), "BAUSATZ A\r\n") << c.what;
    EXPECT_EQ(t.dir.Read("post.txt"), "Hallo\r\n") << c.what;
    EXPECT_FALSE(t.dir.Exists("a.txt")) << c.what;
  }
}

TEST(HeaderChecks, ALongNameIsKeptWholeAndTheOtherTokensAreCut) {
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
  t.dir.Write("def.dat", longName + " l\r\n" + longName.substr(0, 79) + " k\r\n_! l\r\nLang\r\n_! k\r\nKurz\r\n");
  EXPECT_EQ(t.Start({"/K", t.dir.File("def.dat")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read(longName), "Lang\r\n");
  EXPECT_EQ(t.dir.Read(longName.substr(0, 79)), "Kurz\r\n");
}

}  // namespace
}  // namespace bausatz::testing

// The macro file: the keyword line with its header word, the checks of
// the definitions and their reports, and what a run makes of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// Tests how the macro file is read, on two levels. The MacroReader cases call ReadMacroFile
// directly on a run set to mode Z and check the stored macros, the header word, the mail mode and
// the screen. The later cases start whole runs through TestRun and compare exit code, report and
// mail file. Both write bausatz.MAK into a temporary directory first. Three outcomes are told
// apart: a good file keeps mode Z, a file without a keyword line switches to mode X without an
// error, and a rejected line stops the run with code 1.
constexpr char kMacroFile[] = "bausatz.MAK";

// ReadMacroFile alone, as the mail phase calls it, on a fresh run.
class MacroReader {
 public:
  MacroReader() : run(console, 1u << 20) {
    SetProgramDirectory(run, Utf8ToCp437(dir.path()) + "/", "bausatz");
    RunOptions options = Options(run);
    options.mailMode = 'Z';
    SetOptions(run, options);
    // Set beforehand so that a test can see the header word clear it; without a word it has to
    // stay set.
    SetFileChoicePending(run, true);
    UnscrambleText(run, texts::kPlaceholderNames, texts::kPlaceholderNamesKey, ToPlaceholderNames);
  }

  // Takes UTF-8 so that the cases stay legible; the file itself gets the CP437 bytes.
  void Read(const std::string& utf8) {
    dir.Write(kMacroFile, Cp(utf8));
    ReadMacroFile(run);
  }

  // The macro texts of the list, the length character shown as "<n>".
  std::vector<std::string> Macros() const {
    // The first character of a stored macro counts the name with its percent sign but without the
    // equals sign: "%NAME=Hans Peter" shows as <5>. The cast keeps a count above 127 from coming
    // out negative. An empty macro text must not occur here, because text[0] is read unchecked.
    std::vector<std::string> out;
    for (const std::string& macro : MacroTexts(run)) {
      std::string_view text = macro;
      out.push_back("<" + std::to_string(static_cast<unsigned char>(text[0])) + ">" + Utf(std::string(text.substr(1))));
    }
    return out;
  }

  std::string Word() const { return MailHeaderWord(run); }
  std::string Screen() const { return console.ScreenUtf8(); }

  // The order of these members matters: run is built with console, so console has to be declared
  // before it and outlives it.
  TempDir dir;
  MemoryConsole console;
  bausatz::Run run;
};

TEST(MacroFile, DefinitionsAreStoredInFileOrder) {
  MacroReader r;
  // Empty lines are skipped before and after the keyword. Blanks around a definition and in front
  // of its equals sign are dropped, so "  %ORT   =Köln  " is stored as "%ORT=Köln". The first
  // equals sign ends the name, later ones belong to the value, and the value may be empty.
  r.Read(
      "\r\n   \r\n  BAUSATZ b\r\n"
      "%NAME=Hans Peter\r\n"
      "\r\n"
      "  %ORT   =Köln  \r\n"
      "   \r\n"
      "%LEER=\r\n"
      "%GLEICH=a=b = c\r\n"
      "%jah=klein\r\n"
      "%X%Y=z\r\n");
  EXPECT_FALSE(Stopped(r.run)) << r.Screen();
  EXPECT_EQ(r.Macros(), (std::vector<std::string>{"<5>%NAME=Hans Peter", "<4>%ORT=Köln",
                                                  "<5>%LEER=", "<7>%GLEICH=a=b = c", "<4>%jah=klein", "<4>%X%Y=z"}));
  EXPECT_EQ(Options(r.run).mailMode, 'Z');
  EXPECT_EQ(r.Screen(), "");
}

TEST(MacroFile, TheHeaderWordNamesTheOutputFile) {
  struct Case {
    const char* keywordLine;
    const char* word;  // empty: none
  };
  // The word runs up to the next blank and is upper-cased. A colon behind the keyword, with or
  // without blanks between, means no word, even though text follows it.
  const std::vector<Case> cases = {
      {"BAUSATZ brief.txt", "BRIEF.TXT"},
      {"bausatz   notiz.txt   und mehr", "NOTIZ.TXT"},
      {"Bausatz ümlaut", "üMLAUT"},  // only a to z are upper-cased
      {"BAUSATZ", ""},
      {"BAUSATZ    ", ""},
      {"BAUSATZ :brief", ""},
      {"BAUSATZ   : brief", ""},
  };
  for (const Case& c : cases) {
    MacroReader r;
    r.Read(std::string(c.keywordLine) + "\r\n%NAME=Hans\r\n");
    EXPECT_EQ(Utf(r.Word()), c.word) << c.keywordLine;
    // The choice of the output file is settled exactly when the header gave a word.
    EXPECT_EQ(FileChoicePending(r.run), std::string(c.word).empty()) << c.keywordLine;
    EXPECT_EQ(r.Macros(), std::vector<std::string>{"<5>%NAME=Hans"}) << c.keywordLine;
  }
}

TEST(MacroFile, AWordLongerThan79CharactersIsCut) {
  MacroReader r;
  // Of the 100 characters the first 79 are kept, upper-cased, and the other 21 are dropped.
  r.Read("BAUSATZ " + std::string(100, 'w') + "\r\n");
  EXPECT_EQ(r.Word(), std::string(79, 'W'));
}

TEST(MacroFile, WithoutAKeywordLineNothingIsProduced) {
  // The first line that is not empty has to be the keyword line. A keyword further down does not
  // count, and neither does one that lacks its last letter.
  const std::vector<std::string> files = {
      "",
      "\r\n  \r\n\r\n",
      "%NAME=Hans\r\nBAUSATZ b\r\n",
      "\r\nText\r\nBAUSATZ b\r\n%NAME=Hans\r\n",
      "BAUSAT b\r\n%NAME=Hans\r\n",
  };
  for (const std::string& file : files) {
    MacroReader r;
    r.Read(file);
    // The reader itself turns mode Z into X; the run is not marked as stopped, so this is no
    // error.
    EXPECT_EQ(Options(r.run).mailMode, 'X') << file;
    EXPECT_FALSE(Stopped(r.run)) << file;
    EXPECT_TRUE(r.Macros().empty()) << file;
    EXPECT_EQ(r.Screen(), "Makrodatei ohne Kopfzeile: nichts zu erzeugen.") << file;
  }
}

}  // namespace

// Rejected lines: the two-line report with the line counted from the
// first line of the file, and nothing stored from that line on.
TEST(MacroFileReports, ARejectedLineStopsTheReading) {
  // Case holds a reference to its message, so both strings must outlive the table; a temporary
  // made from a literal there would be gone when the loop reads it.
  const std::string invalid = "Keine Makrodefinition!";
  const std::string reserved = "Name ist fester Platzhalter!";
  struct Case {
    const char* line;
    const std::string& message;
  };
  // Blanks in front of the equals sign are dropped before the name is judged: "%DAT =heute" is
  // reported as reserved, while "%VOR NAME=x", with a blank inside the name, is invalid. A blank
  // right behind the equals sign is rejected too.
  const std::vector<Case> cases = {
      {"%OHNE", invalid},      {"%OHNE ist", invalid},  {"%=wert", invalid},       {"%  =wert", invalid},
      {"NAME=wert", invalid},  {" =wert", invalid},     {"%VOR NAME=x", invalid},  {"%NAME= Hans", invalid},
      {"%JAH=1999", reserved}, {"%EUR=Mark", reserved}, {"%DAT =heute", reserved},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    TestRun t;
    t.dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n");
    t.dir.Write("mail.txt", "Alt\r\n");
    // The bad line is line 6: two empty lines, the keyword, a definition
    // and an empty line come first; a good definition follows it.
    t.dir.Write(kMacroFile, Cp("\r\n\r\nBAUSATZ b\r\n%NAME=Hans\r\n\r\n" + line + "\r\n%DANACH=x\r\n"));
    EXPECT_EQ(t.Start({"/K", "/Z:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 1) << line;
    EXPECT_NE(t.Screen().find("Fehler in Zeile 6 der Makrodatei:\n" + c.message), std::string::npos) << line << "\n"
                                                                                                     << t.Screen();
    std::vector<std::string> stored;
    for (const std::string& macro : MacroTexts(t.run)) stored.emplace_back(macro.substr(1));
    EXPECT_EQ(stored, std::vector<std::string>{"%NAME=Hans"}) << line;
    EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n") << line;
    EXPECT_FALSE(t.dir.Exists("brief.txt")) << line;
  }
}

namespace {

// Whole runs in mode Z: the macros at work in the produced text.
int RunWithMacros(TestRun& t, const std::string& macroFile, const std::string& definitions) {
  t.dir.Write(kMacroFile, Cp(macroFile));
  t.dir.Write("texte.dat", Cp(definitions));
  t.dir.Write("mail.txt", "Alt\r\n");
  return t.Start({"/K", "/Z:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")});
}

// Two output files, so that the header word has something to choose from. With the value "Hans
// Peter", %NAME02 comes out as "Peter".
const char kTwoFiles[] =
    "brief.txt b Brief\r\n"
    "notiz.txt n Notiz\r\n"
    "_! b\r\n"
    "Brief an %NAME, [%LEER], %GLEICH, %jah %JAH\r\n"
    "_! n\r\n"
    "Notiz %NAME02\r\n";

TEST(MacroFileRun, MacrosReachTheProducedText) {
  // The brackets around %LEER in the text make an empty value visible as "[]".
  TestRun t;
  EXPECT_EQ(RunWithMacros(t, "BAUSATZ b\r\n%NAME  =Hans Peter\r\n%LEER=\r\n%GLEICH=a=b\r\n%jah=klein\r\n", kTwoFiles),
            0)
      << t.Screen();
  // The macro %jah is accepted but the built-in comes first.
  EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n\r\nBrief an Hans Peter, [], a=b, 1995 1995\r\n");
}

TEST(MacroFileRun, WithoutExpansionTheLinesStayAsWritten) {
  TestRun t;
  t.dir.Write(kMacroFile, "BAUSATZ b\r\n%NAME=Hans\r\n");
  t.dir.Write("texte.dat", kTwoFiles);
  // An empty mail file gets no separating line, so the result is the produced line alone.
  t.dir.Write("mail.txt", "");
  EXPECT_EQ(t.Start({"/K", "/M", "/Z:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("mail.txt"), "Brief an %NAME, [%LEER], %GLEICH, %jah %JAH\r\n");
}

TEST(MacroFileRun, TheHeaderWordPicksTheFileToProduce) {
  // The short name, the file name, and small letters with extra blanks and a trailing word all
  // have to pick the same file.
  for (const char* keyword : {"BAUSATZ n", "BAUSATZ notiz.txt", "bausatz   N  Rest"}) {
    TestRun t;
    EXPECT_EQ(RunWithMacros(t, std::string(keyword) + "\r\n%NAME=Hans Peter\r\n", kTwoFiles), 0) << keyword;
    EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n\r\nNotiz Peter\r\n") << keyword;
    EXPECT_FALSE(t.dir.Exists("notiz.txt"));
    EXPECT_FALSE(t.dir.Exists("brief.txt"));
  }
}

TEST(MacroFileRun, NoKeywordLineEndsTheRunQuietly) {
  for (const char* file : {"", "\r\n\r\n", "%NAME=Hans\r\n"}) {
    TestRun t;
    EXPECT_EQ(RunWithMacros(t, file, kTwoFiles), 0) << t.Screen();
    EXPECT_NE(t.Screen().find("Makrodatei ohne Kopfzeile: nichts zu erzeugen."), std::string::npos) << t.Screen();
    // Without this label on the screen, the run ended before it announced the definition file.
    EXPECT_EQ(t.Screen().find("Definitionsdatei:"), std::string::npos) << t.Screen();
    EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n");
    EXPECT_FALSE(t.dir.Exists("brief.txt"));
    EXPECT_FALSE(t.dir.Exists("notiz.txt"));
  }
}

TEST(MacroFileRun, AMissingMacroFileStopsTheRun) {
  // No macro file is written here. Unlike an empty one, which ends the run with code 0, a missing
  // one is an error.
  TestRun t;
  t.dir.Write("texte.dat", kTwoFiles);
  t.dir.Write("mail.txt", "Alt\r\n");
  EXPECT_EQ(t.Start({"/K", "/Z:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 1);
  std::string flat = t.Transcript();
  std::erase(flat, '\n');  // the report is wider than the screen
  EXPECT_NE(flat.find("Makrodatei \"" + Utf(MacroFileName(t.run)) + "\" nicht gefunden!"), std::string::npos) << flat;
  EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n");
}

}  // namespace
}  // namespace bausatz::testing

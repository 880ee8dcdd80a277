// The mail file: its header moved into the macro file, the modes X, Y and
// Z, the status lines, and the merge of the produced text, with real
// files in a directory of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Two output files; each text names the macro %NAME.
const char kDefinitions[] =
    "brief.txt b Brief\r\n"
    "notiz.txt n Notiz\r\n"
    "_! b\r\n"
    "Brief an %NAME\r\n"
    "_! n\r\n"
    "Notiz %NAME\r\n";

// Has to match the name the run uses for its macro file: the tests plant an earlier file under it
// and read the outcome from it.
constexpr char kMacroFile[] = "bausatz.MAK";

// Runs with /K on the definitions above and the mail file in the given
// mode; more arguments go in front.
int RunMail(TestRun& t, char mode, const std::string& mailName, std::vector<std::string> args = {}) {
  // The mail file is not created here; the caller writes it, or leaves it out on purpose to test a
  // missing one.
  t.dir.Write("texte.dat", kDefinitions);
  // The final order is /K, the extra arguments, the mode with the mail path, then the definition
  // file: {"/V"} in mode Z becomes /K /V /Z:mail.txt texte.dat, with full paths.
  args.insert(args.begin(), "/K");
  args.push_back(std::string("/") + mode + ":" + t.dir.File(mailName));
  args.push_back(t.dir.File("texte.dat"));
  return t.Start(args);
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  // Compares by character code, so capitals come before small letters: "POST.XPS" sorts ahead of
  // "bausatz.MAK".
  std::sort(names.begin(), names.end());
  return names;
}

// The names in the directory, sorted.
std::vector<std::string> Files(const TempDir& dir) {
  // Lists whatever lies in the directory, so a comparison also fails on a leftover temporary file
  // or an output file that should not have been written. A directory iterator promises no order,
  // hence the sorting.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  return Sorted(names);
}

TEST(MailFile, HeaderGoesToTheMacroFileAndTheRestStays) {
  // Differs from every header in the table, so a case that expects it back shows that the macro
  // file was not touched.
  const std::string kOldMacros = "BAUSATZ alt\r\n%ALT=1\r\n";
  struct Case {
    const char* what;
    std::string mail;
    std::string macroFile;  // afterwards
    std::string mailAfter;
  };
  // 310 characters in one line, which must neither be cut nor broken when the body is carried
  // over.
  const std::string longLine = "Lang " + std::string(300, 'l') + " Ende";
  // The header has to begin on the very first line and goes on while lines start with a percent
  // sign, leading blanks aside. The first other line ends it: an empty or blank one is removed
  // along with the header, text stays in the mail. Therefore "%B=2" behind a blank line remains
  // mail text. Outer blanks of header lines are dropped, those around the equals sign stay, and a
  // last line without a line end gets one.
  const std::vector<Case> cases = {
      {"indented keyword, blanks around definitions, body blanks kept",
       "   BAUSATZ brief  \r\n  %NAME = Hans  \r\n%ORT=Bonn\r\n  Liebe Grüße  \r\n\tzweite\r\n",
       "BAUSATZ brief\r\n%NAME = Hans\r\n%ORT=Bonn\r\n", "  Liebe Grüße  \r\n\tzweite\r\n"},
      {"keyword in small letters", "bausatz\r\n%A=1\r\nText\r\n", "bausatz\r\n%A=1\r\n", "Text\r\n"},
      {"header up to the end", "BAUSATZ\r\n%A=1\r\n%B=2\r\n", "BAUSATZ\r\n%A=1\r\n%B=2\r\n", ""},
      {"keyword line alone", "BAUSATZ brief", "BAUSATZ brief\r\n", ""},
      {"one empty line after the header goes with it", "BAUSATZ\r\n%A=1\r\n\r\nText\r\n", "BAUSATZ\r\n%A=1\r\n",
       "Text\r\n"},
      {"only one of two", "BAUSATZ\r\n%A=1\r\n\r\n\r\nText\r\n", "BAUSATZ\r\n%A=1\r\n", "\r\nText\r\n"},
      {"a line of blanks after the header goes with it too", "BAUSATZ\r\n%A=1\r\n   \r\n%B=2\r\n",
       "BAUSATZ\r\n%A=1\r\n", "%B=2\r\n"},
      {"a line not starting with % ends the header", "BAUSATZ\r\n%A=1\r\nText %B=2\r\n%C=3\r\n", "BAUSATZ\r\n%A=1\r\n",
       "Text %B=2\r\n%C=3\r\n"},
      {"long body line carried over whole", "BAUSATZ\r\n%A=1\r\n" + longLine + "\r\nkurz\r\n", "BAUSATZ\r\n%A=1\r\n",
       longLine + "\r\nkurz\r\n"},
      // Without a header the macro file stays as it was.
      {"first line empty: no header", "\r\nBAUSATZ\r\n%A=1\r\n", kOldMacros, "\r\nBAUSATZ\r\n%A=1\r\n"},
      {"first line other text: no header", "Hallo\r\nBAUSATZ\r\n%A=1\r\n", kOldMacros, "Hallo\r\nBAUSATZ\r\n%A=1\r\n"},
      {"empty mail file", "", kOldMacros, ""},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("mail.txt", Cp(c.mail));
    t.dir.Write(kMacroFile, kOldMacros);
    // Mode X only moves the header, so the mail file afterwards is exactly the rest, with nothing
    // merged into it.
    EXPECT_EQ(RunMail(t, 'X', "mail.txt"), 0) << c.what << "\n" << t.Screen();
    EXPECT_EQ(t.dir.Read(kMacroFile), Cp(c.macroFile)) << c.what;
    EXPECT_EQ(t.dir.Read("mail.txt"), Cp(c.mailAfter)) << c.what;
    EXPECT_EQ(Files(t.dir), (std::vector<std::string>{kMacroFile, "mail.txt", "texte.dat"})) << c.what;
  }
}

TEST(MailFile, LineEndsOfTheMailFileAreKept) {
  struct Case {
    std::string mail;
    std::string mailAfter;
  };
  // The definition file is written with CR LF throughout, yet the empty line and the produced text
  // take the line end of the mail file, be it LF, CR or CR LF.
  const std::vector<Case> cases = {
      {"BAUSATZ b\n%NAME=Hans\nAlt 1\nAlt 2\n", "Alt 1\nAlt 2\n\nBrief an Hans\n"},
      {"BAUSATZ b\r%NAME=Hans\rAlt 1\r", "Alt 1\r\rBrief an Hans\r"},
      {"BAUSATZ b\r\n%NAME=Hans\r\nAlt 1\r\n", "Alt 1\r\n\r\nBrief an Hans\r\n"},
      // Nothing but the header: the emptied mail file keeps its line end.
      {"BAUSATZ b\n%NAME=Hans\n", "Brief an Hans\n"},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("mail.txt", c.mail);
    EXPECT_EQ(RunMail(t, 'Y', "mail.txt"), 0) << t.Screen();
    EXPECT_EQ(t.dir.Read("mail.txt"), c.mailAfter);
    // The macro file is the program's own file: CR LF.
    EXPECT_EQ(t.dir.Read(kMacroFile), "BAUSATZ b\r\n%NAME=Hans\r\n");
  }

  // Two empty lines follow the header here. The first goes with it, the second stays as the mail's
  // first line, which checks the rule for bare LF as well.
  TestRun header;
  header.dir.Write("mail.txt", "BAUSATZ b\n%NAME=Hans\n\n\nAlt\n");
  EXPECT_EQ(RunMail(header, 'X', "mail.txt"), 0);
  EXPECT_EQ(header.dir.Read("mail.txt"), "\nAlt\n");
}

TEST(MailFile, ModesDecideWhatIsGeneratedAndWhatIsMerged) {
  const std::string mail = "BAUSATZ b\r\n%NAME=Hans\r\nAlt\r\n";
  // Names another output file and another value than the mail's own header, so the produced text
  // tells which macros were used: "Brief an Hans" or "Notiz Eva".
  const std::string earlierMacros = "BAUSATZ n\r\n%NAME=Eva\r\n";
  struct Case {
    char mode;
    std::string macroFile;
    std::string mailAfter;
  };
  const std::vector<Case> cases = {
      // X only prepares the macro file; the definition file is not read.
      {'X', "BAUSATZ b\r\n%NAME=Hans\r\n", "Alt\r\n"},
      // Y generates, reads and merges with the mail file's own macros.
      {'Y', "BAUSATZ b\r\n%NAME=Hans\r\n", "Alt\r\n\r\nBrief an Hans\r\n"},
      // Z leaves the header where it is and uses the macro file on disk.
      {'Z', earlierMacros, mail + "\r\nNotiz Eva\r\n"},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("mail.txt", mail);
    t.dir.Write(kMacroFile, earlierMacros);
    EXPECT_EQ(RunMail(t, c.mode, "mail.txt"), 0) << c.mode << "\n" << t.Screen();
    EXPECT_EQ(t.dir.Read(kMacroFile), c.macroFile) << c.mode;
    EXPECT_EQ(t.dir.Read("mail.txt"), c.mailAfter) << c.mode;
    EXPECT_EQ(Files(t.dir), (std::vector<std::string>{kMacroFile, "mail.txt", "texte.dat"})) << c.mode;
  }
}

TEST(MailFile, ModeXEndsWithoutADefinitionFile) {
  TestRun t;
  t.dir.Write("mail.txt", "Hallo\r\n");
  // The definition file named here does not exist. Exit code 0 shows that mode X ends without
  // needing it.
  EXPECT_EQ(t.Start({"/X:" + t.dir.File("mail.txt"), t.dir.File("fehlt.dat")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("mail.txt"), "Hallo\r\n");
  EXPECT_EQ(t.dir.Read(kMacroFile), "");
}

TEST(MailFile, StatusLinesNameTheModeAndTheFile) {
  struct Case {
    char mode;
    const char* line;
  };
  // Mode X prints the first half of the line and leaves the second empty, so the three blanks
  // before the line break belong to the expected text.
  const std::vector<Case> cases = {
      {'X', "Mail-Bearbeitung, Modus X: Kopf → Makrodatei   \n"},
      {'Y', "Mail-Bearbeitung, Modus Y: Kopf → Makrodatei   Text → Mail-Datei\n"},
      {'Z', "Mail-Bearbeitung, Modus Z: Text → Mail-Datei\n"},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("mail.txt", "BAUSATZ b\r\n%NAME=Hans\r\n");
    t.dir.Write(kMacroFile, "BAUSATZ b\r\n%NAME=Hans\r\n");
    // The exit code is not looked at, because only the status lines matter here.
    RunMail(t, c.mode, "mail.txt");
    // Joined to the mode line in one search, so the file name has to follow directly on the next
    // line.
    std::string second = "Mail-Datei: " + t.dir.File("mail.txt") + "\n";
    EXPECT_NE(t.Transcript().find(std::string(c.line) + second), std::string::npos) << t.Transcript();
  }
}

TEST(MailFile, ALongMailFileNameTakesAThirdScreenLine) {
  // "Mail-Datei: " takes 12 characters. With a name of 67 the line has 79 and fits; with 68 it
  // fills all 80 columns, and the line break after it costs one more line.
  for (std::size_t length : {67u, 68u}) {
    TestRun t;
    // One more for the slash between directory and name.
    std::size_t dirPart = t.dir.path().size() + 1;
    // Leaves room for at least one letter in front of ".txt"; a temporary directory with a very
    // long path fails here instead of making the length below wrap around.
    ASSERT_LT(dirPart + 4, length);
    // With a directory part of 20 and a length of 67 this gives 43 letters, and 20 + 43 + 4 is 67
    // again.
    std::string name = std::string(length - dirPart - 4, 'm') + ".txt";
    t.dir.Write(name, "Hallo\r\n");
    std::uint8_t before = LinesUsed(t.run);
    EXPECT_EQ(t.Start({"/X:" + t.dir.File(name)}), 0);
    ASSERT_EQ(t.dir.File(name).size(), length);
    // Measured as a difference, because the run may already have used lines before the start. The
    // mode line and the name line make two.
    EXPECT_EQ(LinesUsed(t.run), before + (length == 68 ? 3 : 2)) << length;
  }
}

TEST(MailFile, AnXpsFileIsLeftAlone) {
  // The extension has to be recognized in any mix of capitals and small letters.
  for (const char* name : {"post.xps", "POST.XPS", "Post.Xps"}) {
    TestRun t;
    const std::string mail = "BAUSATZ b\r\n%NAME=Hans\r\nAlt\r\n";
    t.dir.Write(name, mail);
    t.dir.Write(kMacroFile, "BAUSATZ alt\r\n");
    // Mode Y would otherwise move the header and merge the text, so the unchanged files show that
    // both steps were skipped, still with exit code 0.
    EXPECT_EQ(RunMail(t, 'Y', name), 0) << name;
    EXPECT_EQ(t.dir.Read(name), mail) << name;
    EXPECT_EQ(t.dir.Read(kMacroFile), "BAUSATZ alt\r\n") << name;
    EXPECT_NE(t.Screen().find("XPS-Datei: keine Bearbeitung nötig"), std::string::npos) << t.Screen();
    EXPECT_EQ(t.Screen().find("Mail-Datei:"), std::string::npos) << t.Screen();
    // The expected names are sorted too, since their order depends on how the name is spelled.
    EXPECT_EQ(Files(t.dir), Sorted({kMacroFile, name, "texte.dat"})) << name;
  }
}

TEST(MailFile, AMissingMailFileStopsTheRun) {
  TestRun t;
  t.dir.Write(kMacroFile, "BAUSATZ alt\r\n");
  EXPECT_EQ(RunMail(t, 'Y', "fehlt.txt"), 1);
  std::string flat = t.Transcript();
  std::erase(flat, '\n');  // the report is wider than the screen
  EXPECT_NE(
      flat.find("DOS-Fehler #2 (nicht vorhanden): Mail-Datei \"" + t.dir.File("fehlt.txt") + "\" nicht gefunden!"),
      std::string::npos)
      << flat;
  EXPECT_EQ(t.Screen().find("Mail-Bearbeitung"), std::string::npos);
  // The macro file survives, so the missing mail file is noticed before anything is written to it.
  EXPECT_EQ(t.dir.Read(kMacroFile), "BAUSATZ alt\r\n");
  EXPECT_FALSE(t.dir.Exists("fehlt.txt"));
}

TEST(MailFile, TheMergeAppendsOrPutsTheTextInFront) {
  const std::string longLine(400, 'w');
  struct Case {
    std::vector<std::string> options;
    std::string mail;
    std::string mailAfter;
  };
  // Appended text is set off by an empty line. Text put in front with /V gets none, and neither
  // does text that goes into an empty mail file. The line of 400 characters has to pass through
  // the merge whole.
  const std::vector<Case> cases = {
      {{}, "Alt 1\r\n" + longLine + "\r\nAlt 2\r\n", "Alt 1\r\n" + longLine + "\r\nAlt 2\r\n\r\nNotiz Eva\r\n"},
      {{"/V"}, "Alt 1\r\n" + longLine + "\r\nAlt 2\r\n", "Notiz Eva\r\nAlt 1\r\n" + longLine + "\r\nAlt 2\r\n"},
      {{"/V"}, "Alt 1\nAlt 2\n", "Notiz Eva\nAlt 1\nAlt 2\n"},
      {{}, "", "Notiz Eva\r\n"},
      {{"/V"}, "", "Notiz Eva\r\n"},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("mail.txt", c.mail);
    t.dir.Write(kMacroFile, "BAUSATZ n\r\n%NAME=Eva\r\n");
    EXPECT_EQ(RunMail(t, 'Z', "mail.txt", c.options), 0) << t.Screen();
    EXPECT_EQ(t.dir.Read("mail.txt"), c.mailAfter);
    EXPECT_EQ(Files(t.dir), (std::vector<std::string>{kMacroFile, "mail.txt", "texte.dat"}));
  }
}

TEST(MailFile, OnlyTheFileTheHeaderWordNamesIsProduced) {
  struct Case {
    const char* word;
    const char* produced;
  };
  // The word may be the short name or the file name, in capitals or small letters.
  const std::vector<Case> cases = {
      {"b", "Brief an Hans\r\n"},
      {"brief.txt", "Brief an Hans\r\n"},
      {"N", "Notiz Hans\r\n"},
      {"Notiz.TXT", "Notiz Hans\r\n"},
  };
  for (const Case& c : cases) {
    TestRun t;
    // The mail consists of the header only, so after the run it holds nothing but the produced
    // text.
    t.dir.Write("mail.txt", std::string("BAUSATZ ") + c.word + "\r\n%NAME=Hans\r\n");
    EXPECT_EQ(RunMail(t, 'Y', "mail.txt"), 0) << c.word << "\n" << t.Screen();
    EXPECT_EQ(t.dir.Read("mail.txt"), c.produced) << c.word;
    // Neither brief.txt nor notiz.txt appears: the text went into the mail file instead of a file
    // of its own.
    EXPECT_EQ(Files(t.dir), (std::vector<std::string>{kMacroFile, "mail.txt", "texte.dat"})) << c.word;
  }
}

}  // namespace
}  // namespace bausatz::testing

// The command line and the start-up: option flags, file names, the
// collected unrecognised options, and the values start-up derives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// Decodes the stored text into the option collector of a throwaway run and reads it back, so the
// tests hold no copy of the wording. The result is in the program's own character set; pass it
// through Utf before looking for it on a screen read as UTF-8.
std::string BadOptionsPrefix() {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  UnscrambleText(run, texts::kBadOptionsPrefix, texts::kBadOptionsPrefixKey, ToBadOptionsText);
  return BadOptions(run);
}

// Writes the notice to a console of its own and takes row 1, so a notice that ran on to a second
// row would be matched by its first row alone. The text comes back as UTF-8 and can be compared
// with Screen() as it is.
std::string NoMailNotice() {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  UnscrambleText(run, texts::kNoMailNotice, texts::kNoMailNoticeKey, ToConsoleLine);
  return console.RowUtf8(1);
}

// The flags that differ from their defaults, the mail file, the definition
// file and the collected options, in UTF-8; the options' prefix shows as
// "<prefix>".
std::string Summary(const Run& run) {
  const RunOptions o = Options(run);
  const RunNames names = FileNames(run);
  std::string s;
  auto add = [&s](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
  if (o.autoStarred) add("A");
  if (o.screenOnly) add("B");
  if (o.helpRequested) add("H");
  // showMenu and expandPlaceholders start out true, so K and M stand for a flag switched off; the
  // letters of the other flags stand for one switched on.
  if (!o.showMenu) add("K");
  if (!o.expandPlaceholders) add("M");
  if (o.searchPath) add("P");
  if (o.selectFiles) add("S");
  if (o.prependToMail) add("V");
  if (o.askAll) add("W");
  if (o.mailMode != ' ') add(std::string("mail=") + o.mailMode + ":" + Utf(names.mail));
  if (!names.definition.empty()) add("def=" + Utf(names.definition));
  if (!BadOptions(run).empty()) {
    std::string bad = BadOptions(run);
    std::string prefix = BadOptionsPrefix();
    // Both strings are still in the program's character set here, so the sizes agree; the
    // conversion to UTF-8 comes after the cut. Each collected option brings its own leading blank,
    // which is why "<prefix>" needs none: "<prefix> /AB /X: /Q".
    if (bad.compare(0, prefix.size(), prefix) == 0) bad = "<prefix>" + bad.substr(prefix.size());
    add("bad=" + Utf(bad));
  }
  return s;
}

struct CommandLineCase {
  std::vector<std::string> args;  // UTF-8
  std::string expected;           // Summary after reading them
};

class CommandLineTable : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, SetsFlagsAndNames) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args) args.push_back(Cp(a));
  ReadCommandLine(run, args);
  EXPECT_EQ(Summary(run), GetParam().expected);
  EXPECT_EQ(console.ScreenUtf8(), "") << "the collected options are printed later, once";
}

// A word with a backslash lead and a further separator: a path on
// Windows, an unrecognised option on POSIX.
#ifdef _WIN32
const char* const kBackslashWord = "def=\\TEXTE\\BRIEF.DAT";
#else
const char* const kBackslashWord = "bad=<prefix> \\TEXTE\\BRIEF.DAT";
#endif

// A lead character, '/', '-' or '\', makes an option when one known letter follows, in either
// case. "/AB", "/home" and a lone "/" are collected instead, and so is "/X:", which lacks its
// name; a further '/', as in "/home/anna/brief.dat", makes the word a definition file. Mail names
// are upcased, with ü to Ü and ß left alone, while definition names stay as typed. Of two mail
// files the later one counts, of two definition files the first.
INSTANTIATE_TEST_SUITE_P(
    Frame, CommandLineTable,
    ::testing::Values(
        CommandLineCase{{}, ""}, CommandLineCase{{"/a"}, "A"}, CommandLineCase{{"-b"}, "B"},
        CommandLineCase{{"\\?"}, "H"}, CommandLineCase{{"/h"}, "H"}, CommandLineCase{{"-K"}, "K"},
        CommandLineCase{{"/m"}, "M"}, CommandLineCase{{"\\p"}, "P"}, CommandLineCase{{"/S"}, "S"},
        CommandLineCase{{"-v"}, "V"}, CommandLineCase{{"/w"}, "W"}, CommandLineCase{{"/a", "-w", "\\k", "/A"}, "A K W"},
        CommandLineCase{{"/x:brief.txt"}, "mail=X:BRIEF.TXT"}, CommandLineCase{{"-y:straße.txt"}, "mail=Y:STRAßE.TXT"},
        CommandLineCase{{"\\Z:bücher.txt"}, "mail=Z:BÜCHER.TXT"},
        CommandLineCase{{"/z:a.txt", "/y:b.txt"}, "mail=Y:B.TXT"},
        CommandLineCase{{"/y:/tmp/mail.txt"}, "mail=Y:/TMP/MAIL.TXT"},
        CommandLineCase{{"/home/anna/brief.dat"}, "def=/home/anna/brief.dat"},
        CommandLineCase{{"brief.dat"}, "def=brief.dat"}, CommandLineCase{{"eins.dat", "zwei.dat"}, "def=eins.dat"},
        CommandLineCase{{"", "brief.dat"}, "def=brief.dat"}, CommandLineCase{{"\\TEXTE\\BRIEF.DAT"}, kBackslashWord},
        CommandLineCase{{"/AB", "/X:", "/Q"}, "bad=<prefix> /AB /X: /Q"},
        CommandLineCase{{"/xy", "/", "-", "/home", "/ä", "-ab"}, "bad=<prefix> /xy / - /home /ä -ab"},
        CommandLineCase{{"/a", "eins.dat", "/Q", "/x:m.txt", "zwei.dat", "-ss"},
                        "A mail=X:M.TXT def=eins.dat bad=<prefix> /Q -ss"}));

#ifdef _WIN32
// The paths of Windows: a drive, a network share, a mail file on a drive.
INSTANTIATE_TEST_SUITE_P(Windows, CommandLineTable,
                         ::testing::Values(CommandLineCase{{"C:\\texte\\brief.dat"}, "def=C:\\texte\\brief.dat"},
                                           CommandLineCase{{"\\\\server\\share\\brief.dat"},
                                                           "def=\\\\server\\share\\brief.dat"},
                                           CommandLineCase{{"/y:C:\\post\\mail.txt"}, "mail=Y:C:\\POST\\MAIL.TXT"},
                                           CommandLineCase{{"\\K", "/X:"}, "K bad=<prefix> /X:"}));
#endif

// The spelling fields stay empty as long as CP437 can hold the name, and carry the original bytes
// once a character such as € is lost in the conversion.
TEST(FrameCommandLine, ANameCp437CannotHoldKeepsItsSpellingAsGiven) {
  struct Case {
    std::vector<std::string> given;  // as the system gives them
    std::string defSpelling, mailSpelling;
  };
  const Case cases[] = {
      {{"brief.dat", "/Y:post.txt"}, "", ""},
      {{"grüße.dat", "/z:Büro/post.txt"}, "", ""},  // CP437 holds them: as before
      {{"grüße-€.dat", "/Y:post-€.txt"}, "grüße-€.dat", "post-€.txt"},
      {{"/home/€uro/brief.dat"}, "/home/€uro/brief.dat", ""},  // a directory too
      {{"\xFC"
        "ber.dat"},
       "\xFC"
       "ber.dat",
       ""},  // bytes that are no UTF-8
      {{"A\xC0\x80"
        "B.dat"},
       "A\xC0\x80"
       "B.dat",
       ""},                                              // an overlong NUL is no UTF-8 either: no NUL inside the name
      {{"/X:€.txt", "/Z:post.txt"}, "", ""},             // a later mail file replaces the earlier
      {{"eins-€.dat", "zwei-€.dat"}, "eins-€.dat", ""},  // further names are ignored
  };
  for (const Case& c : cases) {
    MemoryConsole console;
    bausatz::Run run(console, 1u << 20);
    std::vector<std::string> args;
    // args[i] is the converted form of given[i]; both lists go to ReadCommandLine in the same
    // order, so a name and its original spelling stay paired.
    for (const std::string& g : c.given) args.push_back(Utf8ToCp437(g));
    ReadCommandLine(run, args, c.given);
    EXPECT_EQ(FileNames(run).definitionSpelling, c.defSpelling) << c.given[0];
    EXPECT_EQ(FileNames(run).mailSpelling, c.mailSpelling) << c.given[0];
  }
}

TEST(FrameCommandLine, KeepsNamesWholeAndCutsCollectedOptionsToTheirCapacity) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  std::string longName(200, 'n');
  std::vector<std::string> args = {"/x:" + longName, longName};
  for (int i = 0; i < 30; ++i) args.push_back("/Q" + std::to_string(i));
  ReadCommandLine(run, args);
  EXPECT_EQ(FileNames(run).mail, std::string(200, 'N'));
  EXPECT_EQ(FileNames(run).definition, std::string(200, 'n'));
  std::string expected = BadOptionsPrefix();
  // " /Q0" to " /Q9" give 10 * 4 and " /Q10" to " /Q29" 20 * 5 characters, 140 in all, so the line
  // passes 126 however long the prefix is. The cut is made at that character, even inside an
  // option.
  for (int i = 0; i < 30; ++i) expected += " /Q" + std::to_string(i);
  EXPECT_EQ(BadOptions(run), expected.substr(0, 126));
}

// Whole runs. The help goes to standard output; it is captured so that it
// does not mix with the test log.
int StartCapturingHelp(TestRun& t, const std::vector<std::string>& args, std::string& help) {
  ::testing::internal::CaptureStdout();
  int code = t.Start(args);
  help = ::testing::internal::GetCapturedStdout();
  return code;
}

// Everything written, with the row breaks taken out.
std::string Flat(const TestRun& t) {
  // A message wider than the screen is broken over rows; without the breaks a search finds it in
  // one piece, whatever the length of the directory name in it.
  std::string s = t.Transcript();
  std::erase(s, '\n');
  return s;
}

const char kSimpleDefinition[] = "brief.txt b Brief\r\n_!\r\nHallo\r\n";

// The help option wins whether it comes first, in the middle or last: neither the unrecognised
// "/Q" and "/AB" nor the missing "fehlt.dat" is reported, and no bausatz.MAK is left behind.
TEST(FrameStartUp, HelpOptionEndsTheRunWithCodeZeroWhateverElseIsGiven) {
  const std::vector<std::vector<std::string>> cases = {
      {"-h"}, {"/H", "/Q", "brief.dat"}, {"/AB", "\\?", "/x:mail.txt"}, {"fehlt.dat", "-H"}};
  for (const auto& args : cases) {
    TestRun t;
    std::string help;
    EXPECT_EQ(StartCapturingHelp(t, args, help), 0) << args[0];
    EXPECT_FALSE(help.empty()) << args[0];
    EXPECT_EQ(t.Screen().find(Utf(BadOptionsPrefix())), std::string::npos) << t.Screen();
    EXPECT_EQ(t.Screen().find("Fehler"), std::string::npos) << t.Screen();
    EXPECT_FALSE(t.dir.Exists("bausatz.MAK"));
  }
}

TEST(FrameStartUp, WithoutArgumentsUsesTheProgramsDefinitionFileAndShowsTheMenu) {
  TestRun t;
  t.dir.Write("bausatz.DAT", kSimpleDefinition);
  EXPECT_EQ(t.Start({}), 0) << t.Screen();  // the script ends: Esc leaves the menu
  // The whole path is upcased, directory included, yet the run ended with 0 although the file was
  // written as "bausatz.DAT"; the name kept here is not the spelling on disk.
  EXPECT_EQ(FileNames(t.run).definition, UpcaseGerman(Cp(t.dir.path()) + "/bausatz.DAT"));
  EXPECT_EQ(Options(t.run).mailMode, ' ');
  EXPECT_NE(t.Screen().find(NoMailNotice()), std::string::npos) << t.Screen();
  EXPECT_TRUE(t.console.KeysExhausted()) << "the menu waited for a key";
  EXPECT_FALSE(t.dir.Exists("brief.txt"));
}

TEST(FrameStartUp, MissingDefinitionFileIsReportedThenHelpAndCodeOne) {
  TestRun t;
  std::string help;
  EXPECT_EQ(StartCapturingHelp(t, {}, help), 1);
  // The directory as it is on disk, the missing name as the program forms it.
  EXPECT_NE(Flat(t).find("DOS-Fehler #2 (nicht vorhanden): Definitionsdatei \"" + t.dir.File("bausatz.DAT") +
                         "\" nicht gefunden!"),
            std::string::npos)
      << t.Screen();
  EXPECT_TRUE(t.console.KeysExhausted()) << "a key wait follows the report";
  EXPECT_FALSE(help.empty());
}

#ifdef _WIN32
TEST(FrameStartUp, BackslashPathNamesTheDefinitionFileOnTheCurrentDrive) {
  TestRun t;
  t.dir.Write("eins.dat", kSimpleDefinition);
  const std::string onDrive = t.dir.path().substr(t.dir.path().find(':') + 1) + "\\eins.dat";  // "\\users\\…"
  ASSERT_EQ(onDrive[0], '\\');
  EXPECT_EQ(t.Start({onDrive, "/K"}), 0) << t.Screen();
  EXPECT_EQ(t.Screen().find(Utf(BadOptionsPrefix())), std::string::npos) << t.Screen();
  EXPECT_EQ(t.dir.Read("brief.txt"), "Hallo\r\n");
}
#else
TEST(FrameStartUp, BackslashPathIsAnUnrecognisedOptionAndTheDefaultFileIsUsed) {
  TestRun t;
  t.dir.Write("bausatz.DAT", kSimpleDefinition);
  // /K keeps the menu away, so the run goes through without a scripted key. brief.txt below can
  // come from bausatz.DAT alone, as the test writes no other definition.
  EXPECT_EQ(t.Start({"\\TEXTE\\BRIEF.DAT", "/K"}), 0) << t.Screen();
  EXPECT_NE(t.Screen().find(Utf(BadOptionsPrefix()) + " \\TEXTE\\BRIEF.DAT"), std::string::npos) << t.Screen();
  EXPECT_EQ(t.dir.Read("brief.txt"), "Hallo\r\n");
}
#endif

// Each definition would write a file of its own, so brief.txt without zwei.txt shows which one was
// read.
TEST(FrameStartUp, SecondFileNameIsIgnoredWithoutMessage) {
  TestRun t;
  t.dir.Write("eins.dat", kSimpleDefinition);
  t.dir.Write("zwei.dat", "zwei.txt z Zwei\r\n_!\r\nZwei\r\n");
  EXPECT_EQ(t.Start({t.dir.File("eins.dat"), t.dir.File("zwei.dat"), "/K"}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("brief.txt"), "Hallo\r\n");
  EXPECT_FALSE(t.dir.Exists("zwei.txt"));
  EXPECT_EQ(t.Screen().find("ZWEI"), std::string::npos) << t.Screen();
  EXPECT_EQ(t.Screen().find(Utf(BadOptionsPrefix())), std::string::npos) << t.Screen();
}

TEST(FrameStartUp, HighlightIsReverseOfTheDefaultColours) {
  TestRun t;
  std::string help;
  StartCapturingHelp(t, {}, help);
  EXPECT_EQ(HighlightAttr(t.run), 0x70);
}

struct ScreenLinesCase {
  const char* what;
  int badOptionsLength;  // 0: no unrecognised option
  int expected;
};

// Runs without a definition file end before anything but start-up counts.
TEST(FrameStartUp, CountsTheLinesPrintedBeforeTheMenu) {
  const std::size_t prefix = BadOptionsPrefix().size();
  // An options line of up to 79 characters adds one to the 6 lines of a plain start; at 80
  // characters it counts as two.
  const ScreenLinesCase cases[] = {
      {"notice only", 0, 6},
      {"short options line", 30, 7},
      {"options line of 79", 79, 7},
      {"options line of 80", 80, 8},
  };
  for (const ScreenLinesCase& c : cases) {
    TestRun t;
    std::vector<std::string> args;
    // The line consists of the prefix, a blank, a slash and the Qs, hence the 2. The subtraction
    // is unsigned, so a length in the table must be at least the prefix plus 2, or the number of
    // Qs wraps to a huge value.
    if (c.badOptionsLength > 0) args.push_back("/" + std::string(c.badOptionsLength - prefix - 2, 'Q'));
    std::string help;
    StartCapturingHelp(t, args, help);
    if (c.badOptionsLength > 0) {
      EXPECT_EQ(BadOptions(t.run).size(), std::size_t(c.badOptionsLength));
    }
    EXPECT_EQ(LinesUsed(t.run), c.expected) << c.what;
  }
}

struct TmpNameCase {
  std::string mailArg;  // empty: no mail file
  std::string expected;
};

TEST(FrameStartUp, TemporaryFileLiesInTheMailFilesDirectoryWithTheProgramsName) {
  // 1 + 70 + 1 = 72 characters, and 83 with "bausatz.TMP": the name has to come through whole even
  // when it is longer than a screen row.
  const std::string longDir = "/" + std::string(70, 'd') + "/";
  const TmpNameCase cases[] = {
      {"/x:/tmp/post/mail.txt", "/TMP/POST/bausatz.TMP"},
      {"/x:mail.txt", "bausatz.TMP"},
      {"", "bausatz.TMP"},
      {"/x:" + longDir + "m", UpcaseGerman(longDir) + "bausatz.TMP"},
  };
  for (const TmpNameCase& c : cases) {
    TestRun t;
    std::vector<std::string> args;
    if (!c.mailArg.empty()) args.push_back(c.mailArg);
    std::string help;
    StartCapturingHelp(t, args, help);  // the mail file or the definition file is missing
    EXPECT_EQ(t.exitCode, 1);
    // The directory is taken from the upcased mail name, while the file name keeps the program's
    // own case. Without a directory in the mail name, or without a mail file, the bare name is
    // left. The name is already formed when the run ends with 1.
    EXPECT_EQ(FileNames(t.run).temp, c.expected) << c.mailArg;
  }
}

// Reading "-v" alone sets the flag, as the table above shows; it is start-up that clears it again
// when no mail file was named.
TEST(FrameStartUp, WithoutMailFilePrependIsCleared) {
  TestRun t;
  std::string help;
  StartCapturingHelp(t, {"/v"}, help);
  EXPECT_FALSE(Options(t.run).prependToMail);
}

}  // namespace
}  // namespace bausatz::testing

namespace bausatz::testing {
namespace {

// The highlight is the start attribute's opposite: black on light grey,
// unless the screen already is light grey behind the text.
TEST(FrameHighlight, FollowsTheStartAttribute) {
  struct Case {
    std::uint8_t start;
    std::uint8_t highlight;
  };
  // The three low bits of the background decide: 0x70, 0x7F and 0xF0 all have light grey there and
  // give 0x07, whatever the text colour or the top bit. 0x07 and 0x1F have another background and
  // give 0x70.
  for (Case c : {Case{0x07, 0x70}, Case{0x70, 0x07}, Case{0x7F, 0x07}, Case{0x1F, 0x70}, Case{0xF0, 0x07}}) {
    TempDir dir;
    MemoryConsole console(25, c.start);
    bausatz::Run run(console);
    SetProgramPath(run, dir.File("bausatz"));
    RunProgram(run, {"/?"});
    EXPECT_EQ(HighlightAttr(run), c.highlight) << std::hex << int(c.start);
  }
}

}  // namespace
}  // namespace bausatz::testing

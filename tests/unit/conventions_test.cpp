// The GNU spellings beside the DOS options, and the meaning that reports of
// a system error number add.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/error_reasons.h"
#include "support/test_run.h"
#include "support/test_system.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

std::string Decoded(const unsigned char* text, std::uint16_t key) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  return Utf(StoredText(run, text, key));
}

struct StandardRun {
  int code;
  std::string out;  // standard output
  std::string screen;
};

StandardRun Start(const std::vector<std::string>& args) {
  TestRun t;
  // The argument lists without a file name rely on this default definition file.
  t.dir.Write("bausatz.DAT", "a.txt\r\n_!\r\nA\r\n");
  ::testing::internal::CaptureStdout();
  // Only the run stands between the two capture calls. GetCapturedStdout has to follow before
  // Start is called again, because googletest allows one capture of standard output at a time.
  int code = t.Start(args);
  std::string out = ::testing::internal::GetCapturedStdout();
  return {code, out, t.Screen()};
}

TEST(Conventions, DoubleDashHelpIsTheHelpOption) {
  StandardRun dos = Start({"/?"});
  // The second list puts --help between two other options, so it has to work at any place. The /?
  // run is the reference: the test asks for equality and does not fix the help text itself.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"/K", "--help", "/Q"}}) {
    StandardRun gnu = Start(args);
    EXPECT_EQ(gnu.code, 0) << args[0];
    EXPECT_EQ(gnu.out, dos.out) << args[0];
    EXPECT_EQ(gnu.screen, dos.screen) << args[0];
  }
}

TEST(Conventions, VersionPrintsNameVersionAndLicenceOnStandardOutputAndEndsWithZero) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--version"}, {"brief.dat", "--version", "/K"}}) {
    StandardRun r = Start(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, Decoded(texts::kVersion, texts::kVersionKey) +
                         "\n"
                         "Copyright (c) 2026 the bausatz authors\n"
                         "Lizenz: MIT (Expat). Freie Software, ohne jede Gewährleistung.\n");
    // Start writes no brief.dat, so the screen must show no word about a definition file although
    // the second list names one.
    EXPECT_EQ(r.screen.find("Definitionsdatei"), std::string::npos) << r.screen;
  }
}

TEST(Conventions, TheTitleAndTheManualPageNameTheSameVersion) {
  std::string version = Decoded(texts::kVersion, texts::kVersionKey);
  // rfind with position 0 tries only the start of the string, so the result 0 means "begins with".
  EXPECT_EQ(version.rfind("bausatz ", 0), 0u) << version;
  // The blank after the version stops a partial match: a version ending in 1 would otherwise also
  // fit a title whose version ends in 12.
  EXPECT_EQ(Decoded(texts::kTitle, texts::kTitleKey).rfind(version + " ", 0), 0u);
  std::ifstream man(BAUSATZ_SOURCE_DIR "/bausatz.1");
  std::stringstream page;
  page << man.rdbuf();
  EXPECT_NE(page.str().find(".TH BAUSATZ 1 \"\" \"" + version + "\""), std::string::npos);
}

TEST(Conventions, TheLicenceFileTheVersionAndTheManualPageNameTheSameHolderAndLicence) {
  // A file that cannot be opened gives an empty text, which makes the comparisons below fail.
  auto read = [](const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::string holder = Decoded(texts::kCopyright, texts::kCopyrightKey);
  EXPECT_EQ(holder, "Copyright (c) 2026 the bausatz authors");
  std::string licence = read(BAUSATZ_SOURCE_DIR "/LICENSE");
  EXPECT_EQ(licence.rfind("MIT License\n\n" + holder + "\n", 0), 0u) << licence;
  EXPECT_NE(Decoded(texts::kLicence, texts::kLicenceKey).find("MIT (Expat)"), std::string::npos);
  std::string page = read(BAUSATZ_SOURCE_DIR "/bausatz.1");
  EXPECT_NE(page.find(".SH COPYRIGHT\n" + holder + ".\n"), std::string::npos);
  EXPECT_NE(page.find("MIT licence"), std::string::npos);
  std::string copyright = read(BAUSATZ_SOURCE_DIR "/tools/deb/copyright");
  EXPECT_NE(copyright.find("Copyright: 2026 the bausatz authors\nLicense: Expat\n"), std::string::npos);
  // The package's licence paragraph holds the text of LICENSE below its
  // copyright line, each line indented, a blank line written as " .".
  std::string paragraph = "\n\nLicense: Expat\n";
  std::size_t at = copyright.find(paragraph);
  // Has to end the test here: npos + 17 wraps round to 16, and substr would quietly start at byte
  // 16.
  ASSERT_NE(at, std::string::npos) << copyright;
  std::stringstream lines(copyright.substr(at + paragraph.size()));
  std::string unfolded;
  // The licence paragraph must be the last in the file and free of truly empty lines, since
  // substr(1) throws on an empty string.
  for (std::string line; std::getline(lines, line);) unfolded += (line == " ." ? "" : line.substr(1)) + "\n";
  EXPECT_EQ("MIT License\n\n" + holder + "\n\n" + unfolded, licence);
}

TEST(Conventions, OtherLongOptionsAreUnknownOptions) {
  // Long options are matched with their case and without a value. The run still goes on and ends
  // with 0, and /K, being known, is missing from the list in the report.
  StandardRun r = Start({"--hilfe", "--HELP", "--version=2", "/K"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.screen.find("Unbekannte Optionen: --hilfe --HELP --version=2"), std::string::npos) << r.screen;
}

TEST(Conventions, SystemErrorReportsAddTheMeaningOfCommonNumbers) {
  struct Case {
    int code;
    std::string head;
  };
  // The system's own numbers: errno values on POSIX, Win32 codes on
  // Windows.
#ifdef _WIN32
  const Case cases[] = {
      {2, "DOS-Fehler #2 (nicht vorhanden): "},    {3, "DOS-Fehler #3 (Pfad nicht vorhanden): "},
      {5, "DOS-Fehler #5 (keine Berechtigung): "}, {32, "DOS-Fehler #32 (von einem anderen Prozess belegt): "},
      {80, "DOS-Fehler #80 (existiert schon): "},  {112, "DOS-Fehler #112 (kein Platz auf dem Datenträger): "},
      {206, "DOS-Fehler #206 (Name zu lang): "},   {99, "DOS-Fehler #99: "},
  };
#else
  // The heads spell out the Linux values, such as 40 for ELOOP and 122 for EDQUOT. The row with 99
  // covers a number without a reason: the colon follows the number directly, with no brackets.
  const Case cases[] = {
      {ENOENT, "DOS-Fehler #2 (nicht vorhanden): "},
      {EACCES, "DOS-Fehler #13 (keine Berechtigung): "},
      {EEXIST, "DOS-Fehler #17 (existiert schon): "},
      {ENOTDIR, "DOS-Fehler #20 (kein Verzeichnis): "},
      {EISDIR, "DOS-Fehler #21 (ist ein Verzeichnis): "},
      {ENOSPC, "DOS-Fehler #28 (kein Platz auf dem Datenträger): "},
      {EROFS, "DOS-Fehler #30 (Dateisystem nur lesbar): "},
      {ENAMETOOLONG, "DOS-Fehler #36 (Name zu lang): "},
      {ELOOP, "DOS-Fehler #40 (zu viele symbolische Verweise): "},
      {EFBIG, "DOS-Fehler #27 (Datei zu groß): "},
      {EIO, "DOS-Fehler #5 (Ein-/Ausgabefehler): "},
      {EDQUOT, "DOS-Fehler #122 (Kontingent erschöpft): "},
      {99, "DOS-Fehler #99: "},
  };
#endif
  // A new console for each case leaves exactly one report on the screen, so the whole screen can
  // be compared.
  for (const Case& c : cases) {
    MemoryConsole console;
    bausatz::Run run(console, 1u << 20);
    ReportError(run, c.code, "Text");
    EXPECT_EQ(console.ScreenUtf8(), c.head + "Text") << c.code;
  }
  EXPECT_TRUE(ErrorReason(0).empty());
  EXPECT_TRUE(ErrorReason(-1).empty());
}

TEST(Conventions, AFileThatCannotBeCreatedNamesTheReason) {
  TestRun t;
  t.dir.Write("bausatz.DAT", "verz\r\n_!\r\nA\r\n");
  // A directory in place of the output file makes the opening fail for root as well, which missing
  // write permission would not.
  std::filesystem::create_directory(t.dir.File("verz"));
  EXPECT_EQ(t.Start({"/K"}), 1);
  std::string flat = t.Transcript();
  // The report can be broken across rows, so the line feeds are taken out before the search.
  std::erase(flat, '\n');
  EXPECT_NE(flat.find(std::string(kIsDirectoryReport) + ": Datei \"verz\" kann nicht geöffnet werden!"),
            std::string::npos)
      << flat;
}

}  // namespace
}  // namespace bausatz::testing

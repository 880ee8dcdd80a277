// File names as the screen shows them: each component that exists in the
// spelling of its directory entry, the rest as typed, in the run's
// encoding; the header line of an output file stays upper-cased.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Everything written, with the row breaks taken out.
std::string Flat(const TestRun& t) {
  std::string s = t.Transcript();
  std::erase(s, '\n');
  return s;
}

// UTF-8 names as the file system takes them on every system.
void MakeDirectories(const TempDir& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) std::filesystem::create_directories(Utf8Path(dir.File(name)));
}

TEST(DiskSpelling, ExistingComponentsAsOnDiskTheRestAsTyped) {
  TempDir dir;
  MakeDirectories(dir, {"Briefe", "Ordner/Unter"});
  dir.Write("Briefe/Grüße.dat", "");
  struct Case {
    std::string typed, shown;  // UTF-8, below the directory
  };
  const Case cases[] = {
      {"briefe/grüße.dat", "Briefe/Grüße.dat"},              // ü matches Ü; the file in its own letters
      {"BRIEFE/GRÜßE.DAT", "Briefe/Grüße.dat"},              //
      {"briefe/fehlt.dat", "Briefe/fehlt.dat"},              // a missing file as typed
      {"briefe/Bücher.dat", "Briefe/Bücher.dat"},            // an umlaut of a missing name stays small
      {"ordner/neu/Unter/x.dat", "Ordner/neu/Unter/x.dat"},  // after a missing directory all as typed
      {"ORDNER/UNTER", "Ordner/Unter"},
      {"ordner/./unter/../UNTER/", "Ordner/./Unter/../Unter/"},
      {"fehlt", "fehlt"},
  };
  for (const Case& c : cases) {
    const std::string typed = Cp(dir.File(c.typed));
    EXPECT_EQ(DiskSpelling(UpcaseGerman(typed), typed), dir.File(c.shown)) << c.typed;
    // A name in UTF-8 (one CP437 cannot hold) is typed as it is.
    EXPECT_EQ(DiskSpelling(dir.File(c.typed), dir.File(c.typed), Encoding::Utf8), dir.File(c.shown)) << c.typed;
  }
  // Another text than the name in other letters: the name as it is resolved.
  const std::string name = UpcaseGerman(Cp(dir.File("briefe/fehlt.dat")));
  EXPECT_EQ(DiskSpelling(name, "x"), dir.File("Briefe/FEHLT.DAT"));
}

// Whole runs: the status lines, the messages and the summary, in a CP437
// run (the locale is C) and in a UTF-8 run (/U, or UTF-8 bytes).
TEST(ShownNames, StatusLinesMessagesAndTheSummaryShowTheNamesOnDisk) {
  const std::string ascii = "a.txt\r\n_!\r\nText\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> directories;
    std::vector<std::pair<std::string, std::string>> files;  // name (UTF-8), bytes
    std::vector<std::string> args;                           // "@" + name: the name below the directory
    int exitCode;
    std::vector<std::string> shown;  // "@" at the start stands for the directory
  };
  const Case cases[] = {
      {"CP437: the definition file in other letters",
       {"Briefe"},
       {{"Briefe/Brief.dat", ascii}},
       {"/K", "BRIEFE/BRIEF.DAT"},
       0,
       {"Definitionsdatei: Briefe/Brief.dat", "Geschrieben: a.txt"}},
      {"CP437: an umlaut, the path whole",
       {"Ämter"},
       {{"Ämter/Grüße.DAT", ascii}},
       {"/K", "@ämter/GRÜßE.dat"},
       0,
       {"Definitionsdatei: @Ämter/Grüße.DAT"}},
      {"CP437: a missing file after a directory in other letters",
       {"Briefe"},
       {},
       {"/K", "./BRIEFE/Neu.dat"},
       1,
       {"DOS-Fehler #2 (nicht vorhanden): Definitionsdatei \"./Briefe/Neu.dat\" nicht gefunden!"}},
      {"CP437: output files in a directory in other letters, one that cannot be made",
       {"Texte"},
       {{"test.dat", "TEXTE/Brief.txt\r\nfehlt/a.txt\r\n_!\r\nText\r\n"}},
       {"/K", "@test.dat"},
       1,
       {"Datei \"TEXTE/BRIEF.TXT\"", "Geschrieben: Texte/Brief.txt",
        "Datei \"fehlt/a.txt\" kann nicht geöffnet werden!"}},
      {"CP437: a mail file CP437 cannot hold, missing",
       {},
       {{"test.dat", ascii}, {"bausatz.MAK", "BAUSATZ a\r\n"}},
       {"/K", "/Z:Post-€.txt", "@test.dat"},
       1,
       {"DOS-Fehler #2 (nicht vorhanden): Mail-Datei \"Post-?.txt\" nicht gefunden!"}},
      {"CP437: the mail file in other letters, mode Z",
       {"Post"},
       {{"test.dat", ascii}, {"Post/Mail.txt", "BAUSATZ a\r\n\r\nAlt\r\n"}, {"bausatz.MAK", "BAUSATZ a\r\n"}},
       {"/K", "/Z:post/MAIL.TXT", "@test.dat"},
       0,
       {"Mail-Datei: Post/Mail.txt", "Mail-Datei geändert: Post/Mail.txt"}},
      {"UTF-8: the mail file in other letters, the macro file",
       {"Post"},
       {{"test.dat", "a.txt\n_!\nGrüße\n"}, {"Post/Mail-€.txt", "BAUSATZ a\n%NAME=Eva\n\nAlt\n"}},
       {"/K", "/Y:POST/mail-€.txt", "@test.dat"},
       0,
       {"Mail-Datei: Post/Mail-?.txt", "Mail-Datei geändert: Post/Mail-€.txt", "Makrodatei geschrieben: @bausatz.MAK"}},
      {"UTF-8: output files with € in other letters",
       {"Ablage-€"},
       {{"test.dat", "ABLAGE-€/Brief-€.txt\n_!\nGrüße\n"}},
       {"/K", "@test.dat"},
       0,
       {"Datei \"ABLAGE-€/BRIEF-€.TXT\"", "Geschrieben: Ablage-€/Brief-€.txt"}},
  };
  for (const Case& c : cases) {
    TestRun t;
    MakeDirectories(t.dir, c.directories);
    for (const auto& [name, bytes] : c.files) t.dir.Write(name, bytes);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? t.dir.File(a.substr(1)) : a);
    t.Key(' ');                            // a key wait after a message
    ::testing::internal::CaptureStdout();  // the help after a missing definition file
    EXPECT_EQ(t.Start(args), c.exitCode) << c.what << "\n" << t.Screen();
    ::testing::internal::GetCapturedStdout();
    const std::string flat = Flat(t);
    for (std::string shown : c.shown) {
      if (shown.find('@') != std::string::npos) shown.replace(shown.find('@'), 1, t.dir.path() + "/");
      EXPECT_NE(flat.find(shown), std::string::npos) << c.what << ": " << shown << "\n" << t.Transcript();
    }
  }
}

// The tried case: the program lies in another directory than the one the
// user works in, and the name is typed without a directory.
TEST(ShownNames, AMissingDefinitionFileNamesTheDataDirectoryAsOnDiskAndTheFileHere) {
  TestRun t;
  MakeDirectories(t.dir, {"Src/Bausatz/Build"});
  SetProgramPath(t.run, t.dir.File("Src/Bausatz/Build/bausatz"));
  t.dir.Write("Brief.dat", "a.txt\r\n_!\r\nText\r\n");
  t.Key(' ');
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(t.Start({"BRIEF.DAT"}), 1);
  ::testing::internal::GetCapturedStdout();
  const std::string flat = Flat(t);
  EXPECT_NE(flat.find("Definitionsdatei \"" + t.dir.File("Src/Bausatz/Build/BRIEF.DAT") + "\" nicht gefunden!"),
            std::string::npos)
      << t.Transcript();
  EXPECT_NE(flat.find(std::string(".") + PathSeparator() + "Brief.dat angeben"), std::string::npos) << t.Transcript();
}

}  // namespace
}  // namespace bausatz::testing

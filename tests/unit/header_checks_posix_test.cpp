// The header's guard against an output file that is a file the run
// reads: by another path, by hard and symbolic links, and a name that
// differs only in case, which is another file here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Only a to z are upper-cased, as the header does.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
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

}  // namespace
}  // namespace bausatz::testing

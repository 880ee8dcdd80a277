// File names as long as the system allows (beyond the 260 characters of a
// plain Windows path): the definition file, the mail file and an output
// file deep below the test's directory, and messages that show such a
// name whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/entry_calls.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// A directory below dir whose path is at least length characters long.
std::string DeepDirectory(const TempDir& dir, std::size_t length) {
  std::string deep = dir.path();
  for (int i = 0; deep.size() < length; ++i) {
    deep += "/ein_recht_langes_verzeichnis_" + std::to_string(i);
    std::filesystem::create_directory(deep);
  }
  return deep;
}

TEST(LongPaths, ADefinitionFileAndAMailFileDeepDownAreFoundAndMerged) {
  for (std::size_t length : {90u, 300u, 1000u}) {
    TestRun t;
    std::string deep = DeepDirectory(t.dir, length);
    std::string def = deep + "/brief.dat", mail = deep + "/post.txt";
    t.dir.Write(def.substr(t.dir.path().size() + 1), "brief.txt b\r\n_!\r\nHallo %NAME\r\n");
    t.dir.Write(mail.substr(t.dir.path().size() + 1), "BAUSATZ b\r\n%NAME=Anna\r\n\r\nAlt\r\n");
    EXPECT_EQ(t.Start({"/K", "/Y:" + mail, def}), 0) << t.Screen();
    EXPECT_EQ(t.dir.Read(mail.substr(t.dir.path().size() + 1)), "Alt\r\n\r\nHallo Anna\r\n") << length;
    EXPECT_EQ(FileNames(t.run).definition, UpcaseGerman(def));
    EXPECT_EQ(FileNames(t.run).temp, UpcaseGerman(deep) + "/bausatz.TMP");
    std::string shown = t.Transcript();
    std::erase(shown, '\n');
    EXPECT_NE(shown.find("Mail-Datei: " + mail), std::string::npos) << length;
    EXPECT_NE(shown.find("Definitionsdatei: " + def), std::string::npos) << length;
  }
}

TEST(LongPaths, AnOutputFileDeepDownIsFoundUnderFoldersInOtherLettersAndReplaced) {
  for (std::size_t length : {300u, 1000u}) {
    TestRun t;
    const std::string deep = DeepDirectory(t.dir, length);
    const std::string below = deep.substr(t.dir.path().size() + 1);  // the folders below the test's directory
    t.dir.Write(below + "/brief.txt", "Alt\r\n");
    std::string typed = below;
    for (char& c : typed)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    t.dir.Write("def.dat", t.dir.File(typed) + "/brief.txt b\r\n_!\r\nNeu\r\n");
    EXPECT_EQ(t.Start({"/K", t.dir.File("def.dat")}), 0) << t.Screen();
    EXPECT_EQ(t.dir.Read(below + "/brief.txt"), "Neu\r\n") << length;
    std::vector<std::string> entries;  // by the layer's listing: the C++ library's takes no long path on Windows
    ASSERT_TRUE(ListDirectory(deep + "/", entries)) << length;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".", "..", "brief.txt"}))
        << "nothing left beside the file, " << length;
  }
}

TEST(LongPaths, AMessageShowsTheWholeNameWrappedOnTheScreen) {
  TestRun t;
  std::string missing = DeepDirectory(t.dir, 400) + "/fehlt.dat";
  t.Key('x');                            // the key wait after the message
  ::testing::internal::CaptureStdout();  // the help follows the message
  EXPECT_EQ(t.Start({missing}), 1);
  ::testing::internal::GetCapturedStdout();
  std::string shown = t.Transcript();
  std::erase(shown, '\n');
  EXPECT_NE(shown.find("Definitionsdatei \"" + missing + "\" nicht gefunden!"), std::string::npos) << shown;
}

TEST(LongPaths, TheScreenLinesOfALongNameAreCounted) {
  const struct {
    std::size_t length;
    int rows;
  } cases[] = {{0, 1}, {79, 1}, {80, 2}, {159, 2}, {160, 3}, {4096, 52}};
  MemoryConsole console(100);
  bausatz::Run run(console, 1u << 20);
  // One word (a path): cut where the rows end.
  for (const auto& c : cases) EXPECT_EQ(WriteLineRows(run, std::string(c.length, 'x')), c.rows) << c.length;
  // Words wrap whole: the second word goes to a row of its own.
  EXPECT_EQ(WriteLineRows(run, "Definitionsdatei: " + std::string(70, 'x')), 2);
}

}  // namespace
}  // namespace bausatz::testing

// Names matched without regard to case from directories listed once per
// run, in directories that hold names of several cases: the same answers
// as a fresh listing, names gone since passed over; and a run with many
// output files beside one of another case, looked up by name and
// abbreviation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory_listings.h"
#include "platform/files.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

void Make(const TempDir& dir, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    if (e.back() == '/')
      std::filesystem::create_directory(dir.File(e));
    else
      dir.Write(e, "");
  }
}

TEST(DirectoryListings, AnswerAsAFreshListingDoes) {
  TempDir dir;
  Make(dir, {"Brief.TXT", "bRIEF.TXT", "brief.txt", "bücher.txt", "straße", "Post/", "Post/Mail.txt", "post.txt"});
  const std::vector<std::string> asked = {
      "BRIEF.TXT",     "brief.txt",     "Brief.txt",    "BÜCHER.TXT",   "bücher.TXT", "STRAßE",  "STRASSE",
      "POST/MAIL.TXT", "post/mail.txt", "POST/NEU.TXT", "NEU/MAIL.TXT", "POST.TXT",   "NEU.TXT",
  };
  DirectoryListings listings;
  for (int round = 0; round < 2; ++round) {  // the second round answers from the listings
    for (const std::string& a : asked) {
      std::string name = Cp(dir.path() + "/" + a);
      EXPECT_EQ(DiskPath(name, &listings), DiskPath(name)) << a << " in round " << round;
    }
  }
}

TEST(DirectoryListings, EntriesGoneSinceTheListingArePassedOver) {
  TempDir dir;
  Make(dir, {"A.txt", "a.txt", "b.TXT"});
  DirectoryListings listings;
  ASSERT_EQ(DiskPath(Cp(dir.File("a.TXT")), &listings), dir.File("A.txt"));
  ASSERT_EQ(DiskPath(Cp(dir.File("B.txt")), &listings), dir.File("b.TXT"));
  ASSERT_EQ(unlink(dir.File("A.txt").c_str()), 0);
  ASSERT_EQ(unlink(dir.File("b.TXT").c_str()), 0);
  EXPECT_EQ(DiskPath(Cp(dir.File("a.TXT")), &listings), dir.File("a.txt"));
  EXPECT_EQ(DiskPath(Cp(dir.File("B.txt")), &listings), dir.File("B.txt"));
}

TEST(DirectoryListings, ManyOutputFilesAreLookedUpByNameAndAbbreviation) {
  TestRun t;
  t.dir.Write("DATEI11.TXT", "alt\r\n");  // another file: an output file's own name is taken as spelled
  std::vector<std::string> lines;
  constexpr int kFiles = 600;  // more than a byte can count
  for (int i = 0; i < kFiles; ++i) lines.push_back("datei" + std::to_string(i) + ".txt k" + std::to_string(i));
  for (int i = kFiles - 1; i >= 0; i -= 7) {
    lines.push_back("_! " + (i % 2 == 0 ? "K" + std::to_string(i) : "Datei" + std::to_string(i) + ".TXT"));
    lines.push_back("Text " + std::to_string(i));
  }
  t.dir.Write("test.dat", CrLfLines(lines));
  t.Start({t.dir.File("test.dat"), "/K"});
  EXPECT_EQ(t.exitCode, 0) << t.Screen();
  for (int i = 0; i < kFiles; ++i) {
    std::string file = "datei" + std::to_string(i) + ".txt";
    ASSERT_TRUE(t.dir.Exists(file)) << file;
    EXPECT_EQ(t.dir.Read(file), (kFiles - 1 - i) % 7 == 0 ? CrLfLines({"Text " + std::to_string(i)}) : "") << file;
  }
  EXPECT_EQ(t.dir.Read("DATEI11.TXT"), "alt\r\n");
}

}  // namespace
}  // namespace bausatz::testing

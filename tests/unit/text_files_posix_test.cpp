// Text files as the tool sees them where the system's own rules show: the
// error numbers of an open, and names matched without regard to case in
// directories that hold names of several cases.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory_listings.h"
#include "platform/files.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// A failed open only marks the test as failed and the loop still runs. The check on AtEnd makes
// sure that ReadLine stopped at the end of the text and not for another reason.
std::vector<std::string> ReadAll(const std::string& path) {
  LineReader r;
  EXPECT_EQ(r.OpenPath(DiskPath(path)), 0);
  std::vector<std::string> lines;
  Str255 line;
  while (r.ReadLine(line)) lines.push_back(line.str());
  EXPECT_TRUE(r.AtEnd());
  return lines;
}

TEST(FrameLineReader, OpenGivesTheSystemErrorNumber) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("ordner"));
  LineReader r;
  EXPECT_EQ(r.OpenPath(DiskPath(dir.File("fehlt"))), ENOENT);
  EXPECT_EQ(r.OpenPath(DiskPath(dir.File("fehlt/x"))), ENOENT);
  // POSIX lets a directory be opened for reading, so this error has to be found by OpenPath
  // itself.
  EXPECT_EQ(r.OpenPath(DiskPath(dir.File("ordner"))), EISDIR);
  EXPECT_FALSE(r.IsOpen());
}

TEST(FrameLineWriter, OpenGivesTheSystemErrorNumber) {
  TempDir dir;
  LineWriter w;
  // The writer creates no missing directory on the way to its file.
  EXPECT_EQ(OpenWhole(w, dir.File("fehlt/x")), ENOENT);
  EXPECT_FALSE(w.IsOpen());
}

// The entries of existing are made in their order, so a directory has to stand before the files in
// it.
struct NameCase {
  const char* what;
  std::vector<std::string> existing;  // files (a trailing "/" makes a directory)
  std::string asked;
  std::string found;
  std::string exact;  // found with the last component taken as spelled (a file the run writes)
};

// The rows need a file system that keeps names of different case apart. Name order is byte order:
// bRIEF.TXT comes before brief.txt because R is 52 hex and r is 72 hex, whichever was made first.
TEST(FrameDiskPath, MatchesNamesWithoutRegardToCaseExactNamesFirst) {
  const NameCase cases[] = {
      {"other case", {"Brief.TXT"}, "BRIEF.TXT", "Brief.TXT", "BRIEF.TXT"},
      {"exact wins", {"brief.txt", "BRIEF.TXT", "Brief.txt"}, "BRIEF.TXT", "BRIEF.TXT", "BRIEF.TXT"},
      {"first in name order", {"brief.txt", "bRIEF.TXT"}, "BRIEF.txt", "bRIEF.TXT", "BRIEF.txt"},
      {"umlaut", {"bücher.txt"}, "BÜCHER.TXT", "bücher.txt", "BÜCHER.TXT"},
      {"directories too", {"Post/", "Post/Mail.txt"}, "POST/MAIL.TXT", "Post/Mail.txt", "Post/MAIL.TXT"},
      {"new file as spelled", {"Post/"}, "POST/NEU.TXT", "Post/NEU.TXT", "Post/NEU.TXT"},
      {"missing directory as spelled", {}, "POST/NEU.TXT", "POST/NEU.TXT", "POST/NEU.TXT"},
      {"ß is not upper-cased", {"straße"}, "STRAßE", "straße", "STRAßE"},
      {"a directory of the other case", {"brief/"}, "BRIEF", "brief", "BRIEF"},
  };
  for (const NameCase& c : cases) {
    TempDir dir;
    for (const std::string& e : c.existing) {
      if (e.back() == '/')
        std::filesystem::create_directory(dir.File(e));
      else
        dir.Write(e, "");
    }
    EXPECT_EQ(DiskPath(Cp(dir.path() + "/" + c.asked)), dir.path() + "/" + c.found) << c.what;
    DirectoryListings listings;
    // The result must be the same with and without listings. The cast gives both elements one
    // type, which the braced list needs.
    for (DirectoryListings* l : {static_cast<DirectoryListings*>(nullptr), &listings})
      EXPECT_EQ(DiskPath(Cp(dir.path() + "/" + c.asked), l, Encoding::Cp437, LastComponent::Exact),
                dir.path() + "/" + c.exact)
          << c.what;
  }
}

TEST(FrameDiskPath, ReadersAndWritersUseTheMatchedFile) {
  TempDir dir;
  dir.Write("Brief.TXT", "alt\r\n");
  EXPECT_EQ(ReadAll(dir.File("BRIEF.TXT")), std::vector<std::string>{"alt"});
  // This path goes in as spelled, so IsExistingFile has to do the matching itself.
  EXPECT_TRUE(IsExistingFile(dir.File("brief.txt")));
  LineWriter w;
  ASSERT_EQ(OpenWhole(w, DiskPath(dir.File("BRIEF.TXT"))), 0);  // the file's lines, and one more
  w.WriteLine("alt");
  w.WriteLine("neu");
  EXPECT_EQ(CloseWhole(w), 0);
  EXPECT_EQ(dir.Read("Brief.TXT"), "alt\r\nneu\r\n");
  // A second file beside the first would mean that the writer had created the name as asked.
  EXPECT_FALSE(dir.Exists("BRIEF.TXT"));
}

}  // namespace
}  // namespace bausatz::testing

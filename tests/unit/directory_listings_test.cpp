// Names matched without regard to case from directories listed once per
// run: names made during the run found under every spelling, a directory
// listed once (names of several cases in one directory:
// directory_listings_posix_test.cpp).
#include "platform/directory_listings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

TEST(DirectoryListings, NamesMadeDuringTheRunAreFoundUnderEverySpelling) {
  TempDir dir;
  DirectoryListings listings;
  ASSERT_EQ(DiskPath(Cp(dir.File("Neu.txt")), &listings), dir.File("Neu.txt"));
  dir.Write("Neu.txt", "");
  EXPECT_EQ(DiskPath(Cp(dir.File("NEU.TXT")), &listings), dir.File("Neu.txt"));
  // Handed out, never made: the next spelling stays as it is spelled.
  ASSERT_EQ(DiskPath(Cp(dir.File("nie.txt")), &listings), dir.File("nie.txt"));
  EXPECT_EQ(DiskPath(Cp(dir.File("NIE.TXT")), &listings), dir.File("NIE.TXT"));
}

TEST(DirectoryListings, ADirectoryIsListedOnlyOnce) {
  TempDir dir;
  DirectoryListings listings;
  ASSERT_EQ(DiskPath(Cp(dir.File("X.TXT")), &listings), dir.File("X.TXT"));
  dir.Write("x.txt", "");  // made behind the run's back
  EXPECT_EQ(DiskPath(Cp(dir.File("X.TXT")), &listings), dir.File("X.TXT"));
  DirectoryListings fresh;
  EXPECT_EQ(DiskPath(Cp(dir.File("X.TXT")), &fresh), dir.File("x.txt"));
}

}  // namespace
}  // namespace bausatz::testing

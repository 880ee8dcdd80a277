// The directories the tests run in: a run finds its own files by their
// upper-cased paths, whatever other test processes make at the same time.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/paths.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

TEST(TestDirectories, NoTwoAreEqualButForLetterCase) {
  // Of names equal under UpcaseGerman a run takes the first in name order:
  // a test directory must have no such twin, so its name has no capitals.
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::set<std::string> upcased;
  for (int k = 0; k < 200; ++k) {
    dirs.push_back(std::make_unique<TempDir>());
    const std::string& path = dirs.back()->path();
    std::string name = path.substr(LastSeparator(path) + 1);
    EXPECT_EQ(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name;
    EXPECT_TRUE(upcased.insert(UpcaseGerman(name)).second) << name;
  }
}

}  // namespace
}  // namespace bausatz::testing

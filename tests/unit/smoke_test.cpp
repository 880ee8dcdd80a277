/*
 * Runs a definition with one fixed block through the whole program and checks that its single line
 * arrives in the named file.
 */
#include <gtest/gtest.h>

#include "support/store_dump.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

TEST(Smoke, ProducesAFileFromAFixedBlock) {
  TestRun t;
  t.dir.Write("brief.dat", "brief.txt b Brief\r\n_!\r\nHallo\r\n");
  t.Start({t.dir.File("brief.dat"), "/K"});
  EXPECT_EQ(t.exitCode, 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("brief.txt"), "Hallo\r\n");
}

}  // namespace
}  // namespace bausatz::testing

// Help written to a standard output that is a full device (/dev/full).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Standard output on a full device for the length of a call.
template <typename F>
void WithFullStandardOutput(F&& call) {
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  dup2(full, STDOUT_FILENO);
  close(full);
  call();
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

TEST(FrameHelp, HelpThatCannotBeWrittenIsReportedAndEndsWithCodeOne) {
  TestRun t;
  WithFullStandardOutput([&] { t.Start({"/?"}); });
  EXPECT_NE(t.Screen().find("DOS-Fehler #28 (kein Platz auf dem Datenträger): Datei \"-\""), std::string::npos)
      << t.Screen();
  EXPECT_EQ(t.exitCode, 1);
}

}  // namespace
}  // namespace bausatz::testing

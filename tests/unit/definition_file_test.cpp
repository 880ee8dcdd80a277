// The definition file read into the run's own memory: what another process
// does to the file afterwards (cut it short, rewrite it, overwrite it in
// place) reaches nothing the run read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

#include "frame/run.h"
#include "support/definition_read.h"
#include "support/store_dump.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// A header, one section and numbered lines up to about size bytes.
std::string Definitions(std::size_t size) {
  std::string bytes = "brief.txt b\r\n_!\r\n";
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += "Zeile " + std::to_string(i) + " des Blocks\r\n";
  return bytes;
}

// Runs the change in a child process while the parent waits.
int InChild(const std::function<void()>& change) {
  pid_t pid = fork();
  if (pid == 0) {
    change();
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Change {
  const char* what;
  std::function<void(const std::string&, std::size_t)> apply;
};

TEST(DefinitionFile, ChangesByAnotherProcessAfterTheReadReachNothingTheRunRead) {
  const Change changes[] = {
      {"cut to nothing",
       [](const std::string& p, std::size_t) {
         if (truncate(p.c_str(), 0) != 0) _exit(1);
       }},
      {"cut to 100 KB",
       [](const std::string& p, std::size_t) {
         if (truncate(p.c_str(), 100000) != 0) _exit(1);
       }},
      {"rewritten shorter",
       [](const std::string& p, std::size_t) {
         int out = open(p.c_str(), O_WRONLY | O_TRUNC);
         if (out < 0 || write(out, "neu\r\n_!\r\nx\r\n", 12) != 12) _exit(1);
         close(out);
       }},
      {"overwritten in place",
       [](const std::string& p, std::size_t size) {
         int out = open(p.c_str(), O_WRONLY);
         std::string other(size, 'x');
         if (out < 0 || write(out, other.data(), size) != static_cast<ssize_t>(size)) _exit(1);
         close(out);
       }},
  };
  // Kept in the arena's blocks, in a buffer of its own, in huge pages.
  for (std::size_t size : {std::size_t{20000}, std::size_t{300000}, std::size_t{3} << 20}) {
    const std::string bytes = Definitions(size);
    for (const Change& change : changes) {
      const std::string at = std::string(change.what) + ", " + std::to_string(bytes.size()) + " bytes";
      DefinitionRead r(bytes, true, 64u << 20);
      ASSERT_FALSE(r.halted) << at;
      const std::string store = DumpStore(r.run);
      const std::vector<std::string> lines = r.Lines();
      ASSERT_EQ(InChild([&] { change.apply(r.dir.File("def.dat"), bytes.size()); }), 0) << at;
      EXPECT_NE(r.dir.Read("def.dat"), bytes) << at;  // the change reached the disk
      EXPECT_EQ(std::string_view(r.run.store.fileText, r.run.store.fileSize), bytes) << at;
      EXPECT_EQ(DumpStore(r.run), store) << at;
      EXPECT_EQ(r.Lines(), lines) << at;
    }
  }
}

}  // namespace
}  // namespace bausatz::testing

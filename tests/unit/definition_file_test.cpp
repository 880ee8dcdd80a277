// The definition file read into the run's own memory: what another process
// does to the file afterwards (cut it short, rewrite it, overwrite it in
// place) reaches nothing the run read; a device or a pipe is read within
// the memory budget, and an endless one ends the run at it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

#include "app/run.h"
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
  // Kept in the arena's blocks, in a buffer of its own, in huge pages, in
  // huge pages that a helper faults in while the file is read.
  for (std::size_t size : {std::size_t{20000}, std::size_t{300000}, std::size_t{3} << 20, std::size_t{20} << 20}) {
    const std::string bytes = Definitions(size);
    for (const Change& change : changes) {
      const std::string at = std::string(change.what) + ", " + std::to_string(bytes.size()) + " bytes";
      DefinitionRead r(bytes, true, 64u << 20);
      ASSERT_FALSE(r.halted) << at;
      const std::vector<std::string> lines = r.Lines();
      ASSERT_EQ(InChild([&] { change.apply(r.dir.File("def.dat"), bytes.size()); }), 0) << at;
      EXPECT_NE(r.dir.Read("def.dat"), bytes) << at;  // the change reached the disk
      EXPECT_EQ(DefinitionBytes(r.run), bytes) << at;
      EXPECT_EQ(r.Lines(), lines) << at;  // the stored lines, which point into the buffer
    }
  }
}

// A child process that opens the FIFO for writing and writes bytes into
// it, again and again (endless) or once; it ends when the reader has gone.
pid_t FeedFifo(const std::string& fifo, const std::string& bytes, bool endless) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    int out = open(fifo.c_str(), O_WRONLY);
    if (out < 0) _exit(1);
    do {
      for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = write(out, bytes.data() + done, bytes.size() - done);
        if (n <= 0) _exit(0);
        done += static_cast<std::size_t>(n);
      }
    } while (endless);
    _exit(0);
  }
  return pid;
}

TEST(DefinitionFile, AnEndlessDeviceOrPipeEndsTheRunAtTheMemoryBudget) {
  constexpr std::uint64_t kBudget = 32u << 20;
  TempDir dir;
  const std::string fifo = dir.File("endlos");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* source : {"/dev/zero", "fifo"}) {
    const bool fed = std::string(source) == "fifo";
    pid_t writer = fed ? FeedFifo(fifo, Definitions(1 << 16), true) : -1;
    {
      DefinitionRead r(FileAt{fed ? fifo : source}, kBudget);
      EXPECT_TRUE(r.halted) << source;
      EXPECT_EQ(r.exitCode, 1) << source;
      EXPECT_NE(r.Messages().find("Zu wenig Speicher!"), std::string::npos) << source << "\n" << r.Messages();
      EXPECT_LE(MemoryUsed(r.run), kBudget) << source;
    }  // the reader closes the FIFO: its writer ends
    if (writer > 0) waitpid(writer, nullptr, 0);
  }
}

TEST(DefinitionFile, APipeIsReadWholeAndCountsAsTheSameFileOnDisk) {
  const std::string bytes = Definitions(3u << 20);  // several steps of the growing buffer
  DefinitionRead onDisk(bytes, true, 64u << 20);
  TempDir dir;
  const std::string fifo = dir.File("def.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t writer = FeedFifo(fifo, bytes, false);
  DefinitionRead piped(FileAt{fifo}, 64u << 20);
  waitpid(writer, nullptr, 0);
  ASSERT_FALSE(onDisk.halted || piped.halted) << piped.Messages();
  EXPECT_EQ(DefinitionBytes(piped.run), bytes);
  EXPECT_EQ(DumpStore(piped.run), DumpStore(onDisk.run));
  EXPECT_EQ(MemoryFree(piped.run), MemoryFree(onDisk.run));  // the free-memory figure
}

}  // namespace
}  // namespace bausatz::testing

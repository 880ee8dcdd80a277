// A file mapped under a read lease: another process that truncates or
// rewrites it waits until the mapping holds a private copy, so that the
// bytes stay as they were mapped and no SIGBUS can come; a file that
// cannot be held is not mapped, and the caller reads it.
#include "platform/leased_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

std::string Pattern(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
  bytes.resize(size);
  return bytes;
}

// Runs the change in a child process, which writes the file while the
// parent waits: its open or truncate waits for the lease to be let go.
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

class LeasedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = Pattern(1 << 20);
    dir.Write("def.dat", bytes);
    path = dir.File("def.dat");
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override { close(fd); }

  TempDir dir;
  std::string bytes, path;
  int fd = -1;
};

TEST_F(LeasedFileTest, ChangesByOtherProcessesDoNotReachTheMappedBytes) {
  const std::function<void(const std::string&)> changes[] = {
      [](const std::string& p) {  // shrunk to nothing, as an editor that writes in place begins
        if (truncate(p.c_str(), 0) != 0) _exit(1);
      },
      [](const std::string& p) {  // rewritten shorter
        int out = open(p.c_str(), O_WRONLY | O_TRUNC);
        if (out < 0 || write(out, "neu\r\n", 5) != 5) _exit(1);
        close(out);
      },
      [](const std::string& p) {  // overwritten in place, same size
        int out = open(p.c_str(), O_WRONLY);
        std::string other(1 << 20, 'x');
        if (out < 0 || write(out, other.data(), other.size()) != static_cast<ssize_t>(other.size())) _exit(1);
        close(out);
      },
  };
  for (const auto& change : changes) {
    dir.Write("def.dat", bytes);
    int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    LeasedFile file;
    std::size_t size = bytes.size();
    const char* mapped = file.Map(in, size);
    close(in);  // the lease stays with the mapping
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(size, bytes.size());
    ASSERT_EQ(InChild([&] { change(path); }), 0);
    EXPECT_NE(dir.Read("def.dat"), bytes);  // the change reached the disk
    EXPECT_EQ(std::string_view(mapped, size), bytes);
  }
}

TEST_F(LeasedFileTest, AFileOpenForWritingIsNotMapped) {
  int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  LeasedFile file;
  std::size_t size = bytes.size();
  EXPECT_EQ(file.Map(fd, size), nullptr);
  close(writer);
  EXPECT_NE(file.Map(fd, size), nullptr);  // once the writer has gone
}

TEST_F(LeasedFileTest, AFileShorterThanMeasuredIsMappedAsFarAsItReaches) {
  int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(ftruncate(writer, 1000), 0);
  close(writer);
  LeasedFile file;
  std::size_t size = bytes.size();
  const char* mapped = file.Map(fd, size);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::string_view(mapped, size), bytes.substr(0, 1000));
}

TEST_F(LeasedFileTest, ReleasedMappingsFreeTheirSlots) {
  for (int i = 0; i < 20; ++i) {
    LeasedFile file;
    std::size_t size = bytes.size();
    ASSERT_NE(file.Map(fd, size), nullptr) << i;
  }
  // A released file can be written at once: no lease is left behind.
  EXPECT_EQ(InChild([&] {
              int out = open(path.c_str(), O_WRONLY | O_NONBLOCK);
              _exit(out >= 0 ? 0 : 1);
            }),
            0);
}

}  // namespace
}  // namespace bausatz::testing

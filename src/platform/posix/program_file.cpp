#include "platform/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/program_checksum.h"

namespace bausatz {

bool VerifyProgramFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The file streams through one small buffer: the program file is large
  // next to what a short run does, and it is read at every start.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  static_assert(kChunk % ProgramChecksumSum::kStride == 0);
  std::unique_ptr<char[]> buffer(new char[kChunk + kTrailerSize]);
  ProgramChecksumSum sum;
  std::size_t held = 0;  // bytes in the buffer not yet summed
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, buffer.get() + held, kChunk + kTrailerSize - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    held += static_cast<std::size_t>(n);
    // Whatever may still be the trailer stays behind.
    if (held == kChunk + kTrailerSize) {
      sum.Add(buffer.get(), kChunk);
      std::memmove(buffer.get(), buffer.get() + kChunk, kTrailerSize);
      held = kTrailerSize;
    }
  }
  close(fd);
  if (!ok || held < kTrailerSize) return false;
  sum.Add(buffer.get(), held - kTrailerSize);
  return std::string_view(buffer.get() + held - kTrailerSize, kTrailerSize) == TrailerFor(sum.Value());
}

std::string OwnProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace bausatz

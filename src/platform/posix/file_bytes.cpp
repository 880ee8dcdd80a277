// A small file read whole with plain reads (no stream library, which would
// add its weight to every start of the program), and a part of a file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"

namespace bausatz {

std::string FileBytes(const std::string& diskPath) {
  std::string bytes;
  int fd = open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[1 << 14];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

int ReadFileRange(const std::string& diskPath, FileOffset from, FileOffset to,
                  const std::function<void(std::string_view)>& take) {
  int fd = open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  std::string buf(1 << 16, '\0');
  for (off_t done = from; error == 0 && done < to;) {
    std::size_t want = std::min<off_t>(static_cast<off_t>(buf.size()), to - done);
    ssize_t n = pread(fd, buf.data(), want, done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n == 0) error = EIO;  // the file shrank meanwhile
    if (n <= 0) break;
    take(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    done += n;
  }
  if (fd >= 0) close(fd);
  return error;
}

}  // namespace bausatz

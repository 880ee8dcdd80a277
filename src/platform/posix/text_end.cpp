// The end of a text file: the run of end marks (1A hex) that closes it,
// and whether the bytes before it end their last line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace bausatz {
namespace {

constexpr char kEndOfFile = 0x1A;

}  // namespace

int MeasureTextEndOf(FileHandle fd, TextEnd& end) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  off_t at = st.st_size;  // the bytes before at are not yet known to be marks
  char buf[4096];
  while (at > 0) {
    off_t from = at > static_cast<off_t>(sizeof buf) ? at - static_cast<off_t>(sizeof buf) : 0;
    std::size_t want = static_cast<std::size_t>(at - from);
    ssize_t n = pread(fd, buf, want, from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) != want) return EIO;  // the file shrank under the run
    std::size_t i = want;
    while (i > 0 && buf[i - 1] == kEndOfFile) --i;
    at = from + static_cast<off_t>(i);
    if (i > 0) {
      end.length = at;
      end.endsLine = buf[i - 1] == '\r' || buf[i - 1] == '\n';
      return 0;
    }
  }
  end.length = 0;
  end.endsLine = true;
  return 0;
}

int MeasureTextEnd(const std::string& diskPath, TextEnd& end) {
  int fd = open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = MeasureTextEndOf(fd, end);
  close(fd);
  return error;
}

}  // namespace bausatz

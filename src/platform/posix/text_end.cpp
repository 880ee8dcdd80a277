// The POSIX side of the text end: the file opened to measure it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace bausatz {

int MeasureTextEnd(const std::string& diskPath, TextEnd& end) {
  int fd = open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = MeasureTextEndOf(fd, end);
  close(fd);
  return error;
}

}  // namespace bausatz

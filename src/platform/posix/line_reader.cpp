// The POSIX calls of the line reader.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/file_place.h"
#include "platform/read_calls.h"

namespace bausatz {

int OpenForReading(const std::string& diskPath, Links links, FileHandle& file, bool& regular) {
  int error = 0;
  int fd =
      links == Links::Guarded ? OpenGuarded(diskPath, O_RDONLY, error) : open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
  // OpenGuarded hands its code over in error, which may be one that is no errno; a plain open
  // leaves it in errno.
  if (fd < 0) return links == Links::Guarded ? error : errno;
  struct stat st {};
  const bool known = fstat(fd, &st) == 0;
  // Opening a directory for reading succeeds on POSIX and only the read would fail, so it is
  // turned away here.
  if (known && S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  regular = known && S_ISREG(st.st_mode);
  file = fd;
  return 0;
}

// Gives the count read, 0 at the end, or -1 with error set; otherwise error keeps its value.
std::int64_t ReadSome(FileHandle file, char* destination, std::size_t size, int& error) {
  ssize_t n;
  do {
    n = read(static_cast<int>(file), destination, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) error = errno;
  return n;
}

// 0 stands for an unknown size as well as for an empty file.
std::uint64_t RegularFileSize(FileHandle file) {
  struct stat st {};
  if (fstat(static_cast<int>(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

void CloseForReading(FileHandle file) {
  if (file != kNoFile) close(static_cast<int>(file));
}

}  // namespace bausatz

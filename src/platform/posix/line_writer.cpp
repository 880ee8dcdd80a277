// The POSIX calls of the line writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_calls.h"

namespace bausatz {

int OpenForWriting(const std::string& diskPath, bool append, FileHandle& file) {
  int flags = O_CLOEXEC | O_CREAT | (append ? O_RDWR : (O_WRONLY | O_TRUNC));
  int fd = open(diskPath.c_str(), flags, 0666);
  if (fd < 0) return errno;
  file = fd;
  return 0;
}

FileOffset SeekToEnd(FileHandle file) { return lseek(static_cast<int>(file), 0, SEEK_END); }

FileOffset FileSizeOf(FileHandle file, int& error) {
  struct stat st {};
  if (fstat(static_cast<int>(file), &st) != 0) return error = errno, -1;
  return st.st_size;
}

std::int64_t ReadBytesAt(FileHandle file, char* destination, std::size_t size, FileOffset at, int& error) {
  ssize_t n;
  do {
    n = pread(static_cast<int>(file), destination, size, at);
  } while (n < 0 && errno == EINTR);
  if (n < 0) error = errno;
  return n;
}

int CutFileAt(FileHandle file, FileOffset length) { return ftruncate(static_cast<int>(file), length) != 0 ? errno : 0; }

std::size_t WriteOut(FileHandle file, std::string_view bytes, bool, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(static_cast<int>(file), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return bytes.size();
}

int CloseForWriting(FileHandle file) { return close(static_cast<int>(file)) != 0 ? errno : 0; }

FileHandle StandardOutputFile() { return STDOUT_FILENO; }

}  // namespace bausatz

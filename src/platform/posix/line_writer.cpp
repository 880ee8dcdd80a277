// The POSIX calls of the line writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_calls.h"

namespace bausatz {

FileOffset FileSizeOf(FileHandle file, int& error) {
  struct stat st {};
  // The comma sets error first; the value returned is -1.
  if (fstat(static_cast<int>(file), &st) != 0) return error = errno, -1;
  return st.st_size;
}

// Reads at a given offset without moving the file's own position. It may give fewer bytes than
// asked, and 0 at or past the end.
std::int64_t ReadBytesAt(FileHandle file, char* destination, std::size_t size, FileOffset at, int& error) {
  ssize_t n;
  do {
    n = pread(static_cast<int>(file), destination, size, at);
  } while (n < 0 && errno == EINTR);
  if (n < 0) error = errno;
  return n;
}

std::size_t WriteOut(FileHandle file, std::string_view bytes, bool, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(static_cast<int>(file), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    // A write may take only a part: if 4 of 10 bytes went out, the next pass offers the 6 from
    // offset 4.
    done += static_cast<std::size_t>(n);
  }
  return bytes.size();
}

FileHandle StandardOutputFile() { return STDOUT_FILENO; }

}  // namespace bausatz

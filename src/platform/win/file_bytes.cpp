// A small file read whole, and a part of a file.
#include <algorithm>

#include "platform/files.h"
#include "platform/win/win_text.h"

namespace bausatz {

// Reads files in pieces, either whole into a string or as a range handed piece by piece to a
// callback. FileBytes reports no error: a failed open gives an empty string, a failed read the
// bytes up to there. ReadFileRange returns the error code, though pieces may already have been
// taken.
std::string FileBytes(const std::string& diskPath) {
  std::string bytes;
  int error = 0;
  FileHandle file = win::OpenForReading(diskPath, error);
  if (file == kNoFile) return bytes;
  char buffer[1 << 14];
  for (;;) {
    std::int64_t n = win::ReadSome(file, buffer, sizeof buffer, error);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  win::CloseFile(file);
  return bytes;
}

// The range excludes `to`: with full reads, 0 to 150000 arrives as 65536, 65536 and 18928 bytes.
int ReadFileRange(const std::string& diskPath, FileOffset from, FileOffset to,
                  const std::function<void(std::string_view)>& take) {
  int error = 0;
  FileHandle file = win::OpenForReading(diskPath, error);
  std::string buf(1 << 16, '\0');
  for (FileOffset done = from; error == 0 && done < to;) {
    std::size_t want = static_cast<std::size_t>(std::min<FileOffset>(static_cast<FileOffset>(buf.size()), to - done));
    std::int64_t n = win::ReadAt(file, buf.data(), want, done, error);
    if (n == 0) error = win::kErrorFileShrank;  // the file shrank meanwhile
    if (n <= 0) break;
    // The view is good only during the call, as the next read overwrites the buffer.
    take(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    done += n;
  }
  win::CloseFile(file);
  return error;
}

}  // namespace bausatz

// The end of a text file: the run of end marks (1A hex) that closes it,
// and whether the bytes before it end their last line.
#include <cstdint>

#include "platform/error_reasons.h"
#include "platform/file_calls.h"
#include "platform/files.h"

namespace bausatz {
namespace {

constexpr char kEndOfFile = 0x1A;

}  // namespace

int MeasureTextEndOf(FileHandle file, TextEnd& end) {
  int error = 0;
  FileOffset at = FileSizeOf(file, error);  // the bytes before at are not yet known to be marks
  if (at < 0) return error;
  char buf[4096];
  while (at > 0) {
    FileOffset from = at > static_cast<FileOffset>(sizeof buf) ? at - static_cast<FileOffset>(sizeof buf) : 0;
    std::size_t want = static_cast<std::size_t>(at - from);
    std::int64_t n = ReadBytesAt(file, buf, want, from, error);
    if (n < 0) return error;
    if (static_cast<std::size_t>(n) != want) return FileShrankCode();  // the file shrank under the run
    std::size_t i = want;
    while (i > 0 && buf[i - 1] == kEndOfFile) --i;
    at = from + static_cast<FileOffset>(i);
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

}  // namespace bausatz

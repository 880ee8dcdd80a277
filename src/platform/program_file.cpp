// The check of the program's own file: its bytes summed as they stream
// by, the trailer at their end compared with the sum.
#include "platform/program_file.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/program_checksum.h"
#include "platform/read_calls.h"

namespace bausatz {

bool VerifyProgramFile(const std::string& path) {
  FileHandle file = kNoFile;
  bool regular = false;
  if (OpenForReading(path, Links::System, file, regular) != 0) return false;
  // The file streams through one small buffer: the program file is large
  // next to what a short run does, and it is read at every start.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  static_assert(kChunk % ProgramChecksumSum::kStride == 0);
  std::unique_ptr<char[]> buffer(new char[kChunk + kTrailerSize]);
  ProgramChecksumSum sum;
  std::size_t held = 0;  // bytes in the buffer not yet summed
  bool ok = true;
  for (;;) {
    int error = 0;
    std::int64_t n = ReadSome(file, buffer.get() + held, kChunk + kTrailerSize - held, error);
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
  CloseForReading(file);
  if (!ok || held < kTrailerSize) return false;
  sum.Add(buffer.get(), held - kTrailerSize);
  return std::string_view(buffer.get() + held - kTrailerSize, kTrailerSize) == TrailerFor(sum.Value());
}

}  // namespace bausatz

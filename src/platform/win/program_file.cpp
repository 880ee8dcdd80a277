// The program's own file: its path from GetModuleFileNameW (the check
// trailer sits after the PE file's last section, where the loader never
// looks).
#include "platform/program_file.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/program_checksum.h"
#include "platform/win/win_text.h"

namespace bausatz {

bool VerifyProgramFile(const std::string& path) {
  int error = 0;
  FileHandle file = win::OpenForReading(path, error);
  if (file == kNoFile) return false;
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  static_assert(kChunk % ProgramChecksumSum::kStride == 0);
  std::unique_ptr<char[]> buffer(new char[kChunk + kTrailerSize]);
  ProgramChecksumSum sum;
  std::size_t held = 0;  // bytes in the buffer not yet summed
  bool ok = true;
  for (;;) {
    std::int64_t n = win::ReadSome(file, buffer.get() + held, kChunk + kTrailerSize - held, error);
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
  win::CloseFile(file);
  if (!ok || held < kTrailerSize) return false;
  sum.Add(buffer.get(), held - kTrailerSize);
  return std::string_view(buffer.get() + held - kTrailerSize, kTrailerSize) == TrailerFor(sum.Value());
}

std::string OwnProgramPath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return win::Utf8(std::wstring_view(buf.data(), n));
    if (buf.size() >= 32768) return {};  // the longest path the system has
    buf.resize(buf.size() * 2);
  }
}

}  // namespace bausatz

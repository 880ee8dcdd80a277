// The Windows calls of the line reader.
#include <windows.h>

#include "platform/read_calls.h"
#include "platform/win/win_text.h"

namespace bausatz {

// Links are followed as the system follows them: the shared-directory rule
// of the POSIX side has no counterpart here.
int OpenForReading(const std::string& diskPath, Links, FileHandle& file, bool& regular) {
  int error = 0;
  FileHandle opened = win::OpenForReading(diskPath, error);
  if (opened == kNoFile) return error;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(win::ToHandle(opened), &info);
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    win::CloseFile(opened);
    return win::kErrorIsDirectory;
  }
  regular = known && GetFileType(win::ToHandle(opened)) == FILE_TYPE_DISK;
  file = opened;
  return 0;
}

std::int64_t ReadSome(FileHandle file, char* destination, std::size_t size, int& error) {
  return win::ReadSome(file, destination, size, error);
}

std::uint64_t RegularFileSize(FileHandle file) {
  int error = 0;
  if (GetFileType(win::ToHandle(file)) != FILE_TYPE_DISK) return 0;
  FileOffset size = win::SizeOf(file, error);
  return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

void CloseForReading(FileHandle file) { win::CloseFile(file); }

}  // namespace bausatz

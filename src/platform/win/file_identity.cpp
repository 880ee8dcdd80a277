// A file's identity: the serial number of its volume and its file index
// (the C library's st_ino is always 0 here).
#include <windows.h>

#include "platform/file_types.h"
#include "platform/win/win_text.h"

namespace bausatz {

std::optional<FileIdentity> IdentityOfPath(const std::string& diskPath) {
  HANDLE h = CreateFileW(win::SystemPath(diskPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace bausatz

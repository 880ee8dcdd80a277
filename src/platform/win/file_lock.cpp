// The lock of a file the run will replace: LockFileEx on its first byte,
// which binds only those who ask for it, as flock does (the reads and the
// replace of the file itself are not stopped by it).
#include "platform/file_lock.h"

#include <windows.h>

#include "platform/win/win_text.h"

namespace bausatz {
namespace {

constexpr DWORD kPollMilliseconds = 20;

// Whether the two handles are one file.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

HANDLE OpenToLock(const std::wstring& path) {
  // Shared with everyone: the lock, not the open, keeps other runs out.
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

int FileLock::Acquire(const std::string& path, int waitMilliseconds) {
  Release();
  const std::wstring wide = win::SystemPath(path);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMilliseconds);
  for (;;) {
    HANDLE h = OpenToLock(wide);
    if (h == INVALID_HANDLE_VALUE) return win::LastError();
    OVERLAPPED at{};
    BOOL got = FALSE;
    while (!(got = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) &&
           GetLastError() == ERROR_LOCK_VIOLATION && GetTickCount64() < deadline)
      Sleep(kPollMilliseconds);
    if (!got) {
      DWORD error = GetLastError();
      CloseHandle(h);
      // A file system without such locks: the run goes on without one.
      return error == ERROR_LOCK_VIOLATION ? ERROR_LOCK_VIOLATION : 0;
    }
    HANDLE standing = OpenToLock(wide);
    bool same = standing != INVALID_HANDLE_VALUE && SameFile(h, standing);
    if (standing != INVALID_HANDLE_VALUE) CloseHandle(standing);
    if (same) {
      fd_ = win::FromHandle(h);
      return 0;
    }
    CloseHandle(h);  // the holder put a new file in its place: that one is the file to lock
    if (GetTickCount64() >= deadline) return ERROR_LOCK_VIOLATION;
  }
}

void FileLock::Release() {
  if (fd_ < 0) return;
  CloseHandle(win::ToHandle(fd_));  // the lock goes with the handle
  fd_ = -1;
}

}  // namespace bausatz

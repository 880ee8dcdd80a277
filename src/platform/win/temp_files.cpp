// The run's temporary files and in-place rewrites, as the console's ending
// events see them (their handler runs on a thread of its own, while the
// run goes on: a slot's kind is set last, after a fence).
#include "platform/temp_files.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>

#include "platform/win/win_text.h"

namespace bausatz {
namespace {

enum SlotKind : int { kFree = 0, kTemp, kRewrite, kAppend };

constexpr int kSlots = 16;
constexpr std::size_t kLongestPath = 4096;  // UTF-16 units, the long-path prefix included

struct Slot {
  std::atomic<int> kind{kFree};
  wchar_t target[kLongestPath];
  wchar_t backup[kLongestPath];
  FileOffset length = 0;
  FileOffset appendFrom = 0;
};

Slot g_slots[kSlots];

bool CopyPath(wchar_t (&to)[kLongestPath], const std::string& from) {
  std::wstring wide = from.empty() ? std::wstring() : win::SystemPath(from);
  if (wide.size() >= kLongestPath || wide.find(L'\0') != std::wstring::npos) return false;
  std::wmemcpy(to, wide.c_str(), wide.size() + 1);
  return true;
}

int Take(int kind, const std::string& target, const std::string& backup, FileOffset length, FileOffset appendFrom = 0) {
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = g_slots[i];
    int expected = kFree;
    if (s.kind.load() != kFree) continue;
    if (!CopyPath(s.target, target) || !CopyPath(s.backup, backup)) return kNoTempSlot;
    s.length = length;
    s.appendFrom = appendFrom;
    if (!s.kind.compare_exchange_strong(expected, kind)) continue;
    return i;
  }
  return kNoTempSlot;
}

HANDLE OpenToWrite(const wchar_t* path) {
  return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool CutAt(HANDLE h, FileOffset length) {
  LARGE_INTEGER at{};
  at.QuadPart = length;
  return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

// Copies the backup's bytes over the target and cuts it to their length;
// the backup is removed once that has worked.
bool PutBack(const wchar_t* target, const wchar_t* backup) {
  HANDLE in = CreateFileW(backup, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  HANDLE out = OpenToWrite(target);
  bool ok = out != INVALID_HANDLE_VALUE;
  FileOffset total = 0;
  char buf[8192];
  while (ok) {
    DWORD n = 0, w = 0;
    if (!ReadFile(in, buf, sizeof buf, &n, nullptr)) ok = false;
    if (!ok || n == 0) break;
    if (!WriteFile(out, buf, n, &w, nullptr) || w != n) ok = false;
    total += n;
  }
  if (ok) ok = CutAt(out, total);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  CloseHandle(in);
  if (ok) DeleteFileW(backup);  // else the backup stays: the old contents are not lost
  return ok;
}

// Cuts the target back to where the append began and writes the end marks
// that stood there again.
bool CutBack(const wchar_t* target, FileOffset length, FileOffset appendFrom) {
  HANDLE h = OpenToWrite(target);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = CutAt(h, appendFrom);
  std::array<char, 64> marks{};
  marks.fill(0x1A);
  for (FileOffset at = appendFrom; ok && at < length;) {
    DWORD n = length - at < 64 ? static_cast<DWORD>(length - at) : static_cast<DWORD>(marks.size());
    DWORD w = 0;
    if (!WriteFile(h, marks.data(), n, &w, nullptr) || w == 0) ok = false;
    at += w;
  }
  CloseHandle(h);
  return ok;
}

bool Undo(Slot& s) {
  switch (s.kind.load()) {
    case kTemp: return DeleteFileW(s.target) || GetLastError() == ERROR_FILE_NOT_FOUND;
    case kRewrite: return PutBack(s.target, s.backup);
    case kAppend: return CutBack(s.target, s.length, s.appendFrom);
    default: return true;
  }
}

}  // namespace

int RegisterTempFile(const std::string& path) { return Take(kTemp, path, "", 0); }

int RegisterInPlaceRewrite(const std::string& target, const std::string& backup) {
  return Take(kRewrite, target, backup, 0);
}

int RegisterInPlaceAppend(const std::string& target, FileOffset oldLength, FileOffset appendFrom) {
  return Take(kAppend, target, "", oldLength, appendFrom);
}

void ReleaseTempSlot(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  g_slots[slot].kind.store(kFree);
}

bool UndoTempSlot(int slot) {
  if (slot < 0 || slot >= kSlots) return true;
  bool ok = Undo(g_slots[slot]);
  ReleaseTempSlot(slot);
  return ok;
}

void UndoTempFilesFromSignal() noexcept {
  for (Slot& s : g_slots) {
    Undo(s);  // nothing more the ending can do when it fails
    s.kind.store(kFree);
  }
}

}  // namespace bausatz

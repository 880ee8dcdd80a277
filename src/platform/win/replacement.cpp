// New contents of a file, written beside it and put in its place in one
// step: ReplaceFileW for a file that exists (it keeps the file's
// attributes and its access list), MoveFileExW with write-through for a new
// one. Until the commit the new file is marked for deletion, so that a
// process ended outright (TerminateProcess runs no handler) leaves nothing.
// A target that another process holds open is tried again for about a
// second, then reported with the system's error code.
#include "platform/replacement.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/signals.h"
#include "platform/temp_files.h"
#include "platform/win/directory_entries.h"
#include "platform/win/win_text.h"

namespace bausatz {
namespace {

constexpr std::size_t kLongestTempBase = 200;  // leaves room for the suffix within a name
constexpr int kUniqueTries = 1000;
constexpr int kCommitTries = 10;
constexpr DWORD kCommitPause = 100;  // milliseconds between two tries
constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The errors of a file that another process holds: worth another try.
bool HeldElsewhere(int error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Marks the file to go when its last handle closes, or keeps it.
bool MarkForDeletion(HANDLE h, bool gone) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = gone ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

HANDLE CreateExclusive(const std::string& path) {
  return CreateFileW(win::SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// The full path of a name (ReplaceFileW under wine takes no relative one).
std::wstring FullPath(const std::string& path) {
  std::wstring given = win::SystemPath(path);
  DWORD n = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (n == 0) return given;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(given.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

// Whether another process holds the file so that it may not be replaced
// now (opened without sharing its deletion): asked before ReplaceFileW,
// which under wine leaves a file of its own behind at each failed try.
bool HeldByAnother(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) return CloseHandle(h), false;
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Six letters from the system's random source, else from the clock.
std::string RandomLetters(int tries) {
  std::string letters;
  ULONGLONG mix = GetTickCount64() ^ (static_cast<ULONGLONG>(GetCurrentProcessId()) << 20) ^
                  static_cast<ULONGLONG>(tries) * 2654435761ULL;
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  mix ^= static_cast<ULONGLONG>(counter.QuadPart);
  for (int i = 0; i < 6; ++i) {
    mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
    letters.push_back(kNameLetters[(mix >> 33) % kNameLetters.size()]);
  }
  return letters;
}

}  // namespace

struct Replacement::State {
  ~State() { Rollback(); }

  int Begin(const std::string& target, const std::string& tempName, FileOffset appendAt);
  int Finish();
  int Commit(std::set<std::string>& directories);
  int PutInPlace();
  void Rollback();
  void Clear();

  Route route_ = Route::None;
  HANDLE file_ = INVALID_HANDLE_VALUE;  // the new contents
  int slot_ = kNoTempSlot;              // the new contents' file in the temp-file registry
  bool existed_ = false;                // the target existed at Begin
  bool finished_ = false;
  FileOffset appendAt_ = kNoAppend;
  std::string target_;
  std::string path_;  // the file written to
};

void Replacement::State::Clear() {
  route_ = Route::None;
  file_ = INVALID_HANDLE_VALUE;
  slot_ = kNoTempSlot;
  existed_ = finished_ = false;
  appendAt_ = kNoAppend;
  target_.clear();
  path_.clear();
}

int Replacement::State::Begin(const std::string& named, const std::string& tempName, FileOffset appendAt) {
  Rollback();
  // Through a link, the file it leads to is replaced and the link stays.
  const std::string target = ResolveLinks(named);
  target_ = target;
  appendAt_ = appendAt;
  // A file that is there keeps the name of its entry, whatever the letters
  // it was named in: the replace names the file as it is told.
  const std::size_t sep = target.find_last_of("\\/");
  const std::size_t nameAt = sep == std::string::npos ? 0 : sep + 1;
  if (std::string entry = win::EntryName(target); !entry.empty() && nameAt < target.size())
    target_ = target.substr(0, nameAt) + entry;
  const std::wstring wide = win::SystemPath(target_);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  existed_ = attributes != INVALID_FILE_ATTRIBUTES;
  if (existed_ && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Clear(), win::kErrorIsDirectory;
  // A device (NUL, CON, a pipe) is written as it is.
  HANDLE probe = existed_ ? CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr)
                          : INVALID_HANDLE_VALUE;
  const bool device = probe != INVALID_HANDLE_VALUE && GetFileType(probe) != FILE_TYPE_DISK;
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
  if (device || (!existed_ && GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES &&
                 GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)) {
    file_ = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
      int error = win::LastError();
      Clear();
      return error;
    }
    path_ = target;
    route_ = Route::Direct;
    return 0;
  }
  std::string_view dir = std::string_view(target).substr(0, target.find_last_of("\\/") + 1);
  if (target.find_last_of("\\/") == std::string::npos) dir = {};
  EndingSignalsHeld held;  // the file and its slot come together
  int error = 0;
  if (!tempName.empty()) {
    path_ = std::string(dir) + tempName;
    file_ = CreateExclusive(path_);
    error = file_ == INVALID_HANDLE_VALUE ? win::LastError() : 0;
    if (error != 0 && error != ERROR_FILE_EXISTS) return Clear(), error;
  }
  if (file_ == INVALID_HANDLE_VALUE) {
    std::string base = tempName;
    if (base.empty()) {
      base = "." + target.substr(dir.size());
      if (base.size() > kLongestTempBase) base.resize(kLongestTempBase);
    }
    for (int tries = 0; tries < kUniqueTries && file_ == INVALID_HANDLE_VALUE; ++tries) {
      path_ = std::string(dir) + base + "." + RandomLetters(tries);
      file_ = CreateExclusive(path_);
      error = file_ == INVALID_HANDLE_VALUE ? win::LastError() : 0;
      if (error != 0 && error != ERROR_FILE_EXISTS) break;
    }
    if (file_ == INVALID_HANDLE_VALUE) return Clear(), error;
  }
  MarkForDeletion(file_, true);  // where the system cannot, the registry still removes it
  slot_ = RegisterTempFile(path_);
  route_ = Route::Rename;
  return 0;
}

// The new contents reach the disk; the file stays open (and marked) until
// the commit.
int Replacement::State::Finish() {
  if (file_ == INVALID_HANDLE_VALUE || finished_) return 0;
  finished_ = true;
  if (route_ == Route::Direct) {
    int error = CloseHandle(file_) ? 0 : win::LastError();
    file_ = INVALID_HANDLE_VALUE;
    return error;
  }
  return FlushFileBuffers(file_) ? 0 : win::LastError();
}

int Replacement::State::Commit(std::set<std::string>& directories) {
  if (route_ == Route::None) return 0;
  int error = Finish();
  if (error == 0 && route_ == Route::Rename) error = PutInPlace();
  if (error == 0 && route_ == Route::Rename) {
    std::string_view dir = std::string_view(target_).substr(0, target_.find_last_of("\\/") + 1);
    directories.insert(dir.empty() ? "." : std::string(dir));
  }
  Rollback();  // what is left: the file written to, when it was not put in place
  return error;
}

int Replacement::State::PutInPlace() {
  {
    EndingSignalsHeld held;
    if (!MarkForDeletion(file_, false)) return win::LastError();
    CloseHandle(file_);  // no handle of the run's own may stay on either file
    file_ = INVALID_HANDLE_VALUE;
  }
  const std::wstring from = FullPath(path_), to = FullPath(target_);
  // The attributes the file had (hidden, archive, …) stay its own; the
  // system's replace keeps them, wine's does not.
  const DWORD attributes = existed_ ? GetFileAttributesW(to.c_str()) : INVALID_FILE_ATTRIBUTES;
  int error = 0;
  for (int tries = 0; tries < kCommitTries; ++tries) {
    if (tries > 0) Sleep(kCommitPause);
    if (existed_ && HeldByAnother(to)) {
      error = ERROR_SHARING_VIOLATION;
      continue;
    }
    BOOL done = existed_
                    ? ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                    : MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    error = done ? 0 : win::LastError();
    // A target gone since Begin is a new file, one come since an old one.
    if (error == ERROR_FILE_NOT_FOUND && existed_) existed_ = false, error = ERROR_SHARING_VIOLATION;
    if (error == 0 || !HeldElsewhere(error)) break;
  }
  if (error == 0 && attributes != INVALID_FILE_ATTRIBUTES && GetFileAttributesW(to.c_str()) != attributes)
    SetFileAttributesW(to.c_str(), attributes);
  if (error == 0) {
    EndingSignalsHeld held;
    ReleaseTempSlot(slot_);
    slot_ = kNoTempSlot;
    path_.clear();
  }
  return error;
}

void Replacement::State::Rollback() {
  if (route_ == Route::None) return;
  EndingSignalsHeld held;
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);  // a file still marked goes with its handle
  if (route_ == Route::Rename && !path_.empty()) DeleteFileW(win::SystemPath(path_).c_str());
  ReleaseTempSlot(slot_);
  Clear();
}

Replacement::Replacement() = default;
Replacement::~Replacement() = default;
Replacement::Replacement(Replacement&& other) noexcept = default;
Replacement& Replacement::operator=(Replacement&& other) noexcept = default;

// The mode of a new file has no counterpart here: it gets the access list
// its folder hands down.
int Replacement::Begin(const std::string& target, const std::string& tempName, FileOffset appendAt, FileMode) {
  if (!state_) state_ = std::make_unique<State>();
  return state_->Begin(target, tempName, appendAt);
}

FileHandle Replacement::Fd() const { return state_ ? win::FromHandle(state_->file_) : kNoFile; }

// The in-place route (a folder that allows no new file) is the POSIX
// side's alone so far.
bool Replacement::AppendsInPlace() const { return false; }

int Replacement::Finish() { return state_ ? state_->Finish() : 0; }

int Replacement::Commit(std::set<std::string>& directories) { return state_ ? state_->Commit(directories) : 0; }

void Replacement::Rollback() {
  if (state_) state_->Rollback();
}

Replacement::Route Replacement::route() const { return state_ ? state_->route_ : Route::None; }

const std::string& Replacement::Path() const {
  static const std::string kNone;
  return state_ ? state_->path_ : kNone;
}

// Finished contents are read by name: from then on they are no longer
// marked for deletion (the registry still removes them at an ending).
std::string Replacement::ContentsPath() const {
  if (!state_ || state_->route_ != Route::Rename) return {};
  if (state_->file_ != INVALID_HANDLE_VALUE) MarkForDeletion(state_->file_, false);
  return state_->path_;
}

void Replacement::SimulateNoUnnamedFiles(int) {}

const std::string& Replacement::Target() const {
  static const std::string kNone;
  return state_ ? state_->target_ : kNone;
}

namespace {

// A path as the system names it, without the long-path prefix.
std::wstring Unprefixed(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

}  // namespace

// The system names the file it opened, links followed (its own, and the
// Unix links that wine shows as the files they lead to): where that is
// another file than the path made whole, that one is the target. A name
// that cannot be opened (nothing there yet) or that the system cannot
// name (a device) stays as it is.
std::string ResolveLinks(const std::string& path) {
  const std::wstring wide = win::SystemPath(path);
  HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring opened(MAX_PATH, L'\0');
  DWORD n = 0;
  for (;;) {
    n = GetFinalPathNameByHandleW(h, opened.data(), static_cast<DWORD>(opened.size()), FILE_NAME_NORMALIZED);
    if (n == 0 || n < opened.size()) break;
    opened.resize(n);
  }
  CloseHandle(h);
  std::wstring named(wide.size() + MAX_PATH, L'\0');
  DWORD m = n == 0 ? 0 : GetFullPathNameW(wide.c_str(), static_cast<DWORD>(named.size()), named.data(), nullptr);
  if (n == 0 || m == 0 || m >= named.size()) return path;
  opened = Unprefixed(opened.substr(0, n));
  named = Unprefixed(named.substr(0, m));
  if (CompareStringOrdinal(opened.data(), static_cast<int>(opened.size()), named.data(), static_cast<int>(named.size()),
                           TRUE) == CSTR_EQUAL)
    return path;
  return win::Utf8(opened);
}

// MOVEFILE_WRITE_THROUGH and ReplaceFileW bring the folder's entry to the
// disk themselves.
void SyncDirectories(const std::set<std::string>&) {}

}  // namespace bausatz

// New contents of a file, written beside it and renamed over it (a new
// file: written without a name and linked to its name); where the
// directory forbids that, written over it with a backup that a failure or
// a signal puts back.
#include "platform/replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signals.h"
#include "platform/temp_files.h"

namespace bausatz {
namespace {

constexpr std::size_t kCopyChunk = 1 << 16;
constexpr std::size_t kLongestTempBase = 200;  // leaves room for the suffix within NAME_MAX

// The signals that end the run held back while a file and its entry in the
// registry come or go together, so that the signal path never misses one.
class SignalsHeld : public HeldSignals {
 public:
  SignalsHeld() : HeldSignals(FatalSignalSet()) {}
};

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Device and process files are written as they are, whatever they name.
bool IsSystemName(std::string_view path) { return path.starts_with("/dev/") || path.starts_with("/proc/"); }

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Copies the bytes of from, beginning at fromAt, to to at toAt, up to the
// end of from (or count bytes). 0 or the errno; copied gets the count.
int CopyBytes(int from, off_t fromAt, int to, off_t toAt, off_t count, off_t& copied) {
  char buf[kCopyChunk];
  copied = 0;
  while (count < 0 || copied < count) {
    std::size_t want = sizeof buf;
    if (count >= 0 && static_cast<off_t>(want) > count - copied) want = static_cast<std::size_t>(count - copied);
    ssize_t n = pread(from, buf, want, fromAt + copied);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = pwrite(to, buf + done, static_cast<std::size_t>(n - done), toAt + copied + done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      if (w == 0) return EIO;
      done += w;
    }
    copied += n;
  }
  return 0;
}

// Copies all of from, read from its start, to to at its offset (a FIFO
// too). 0 or the errno.
int CopyAll(int from, int to) {
  char buf[kCopyChunk];
  for (off_t at = 0;;) {
    ssize_t n = pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      if (w == 0) return EIO;
      done += w;
    }
    at += n;
  }
}

// ResolveLinks, and what stat() gives for the file found: exists is false
// (st zero) when it gives an error.
std::string ResolveLinksAndStat(const std::string& path, struct stat& st, bool& exists) {
  std::string p = path;
  st = {};
  for (int hops = 0; hops < 40; ++hops) {
    if (lstat(p.c_str(), &st) != 0) {
      st = {};
      exists = false;
      return p;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return p;
    }
    char buf[PATH_MAX];
    ssize_t n = readlink(p.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) break;
    std::string link(buf, static_cast<std::size_t>(n));
    p = link[0] == '/' ? link : DirectoryOf(p) + link;
  }
  exists = stat(p.c_str(), &st) == 0;  // a link that could not be followed
  if (!exists) st = {};
  return p;
}

// A new file under $TMPDIR (else /tmp), registered for the signal path.
int CreateInTmpDir(std::string& path, int& fd, int& slot) {
  const char* env = std::getenv("TMPDIR");
  std::string pattern = std::string(env != nullptr && *env != '\0' ? env : "/tmp") + "/bausatz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  SignalsHeld held;
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  path = name.data();
  slot = RegisterTempFile(path);
  return 0;
}

}  // namespace

std::string ResolveLinks(const std::string& path) {
  struct stat st {};
  bool exists = false;
  return ResolveLinksAndStat(path, st, exists);
}

void SyncDirectories(const std::set<std::string>& directories) {
  for (const std::string& d : directories) {
    int fd = open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    fsync(fd);  // best effort: the files themselves are complete
    close(fd);
  }
}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
  if (this != &other) {
    Rollback();
    TakeFrom(other);
  }
  return *this;
}

void Replacement::TakeFrom(Replacement& other) noexcept {
  route_ = other.route_;
  fd_ = other.fd_;
  targetFd_ = other.targetFd_;
  slot_ = other.slot_;
  existed_ = other.existed_;
  finished_ = other.finished_;
  old_ = other.old_;
  appendAt_ = other.appendAt_;
  newMode_ = other.newMode_;
  target_ = std::move(other.target_);
  directory_ = std::move(other.directory_);
  path_ = std::move(other.path_);
  other.route_ = Route::None;
  other.fd_ = other.targetFd_ = other.slot_ = -1;
  other.Clear();
}

void Replacement::Clear() {
  route_ = Route::None;
  fd_ = targetFd_ = slot_ = -1;
  existed_ = finished_ = false;
  appendAt_ = kNoAppend;
  newMode_ = 0666;
  target_.clear();
  directory_.clear();
  path_.clear();
}

int Replacement::Begin(const std::string& target, const std::string& tempName, off_t appendAt, mode_t newMode) {
  Rollback();
  struct stat st {};
  target_ = ResolveLinksAndStat(target, st, existed_);
  appendAt_ = appendAt;
  newMode_ = newMode;
  if (IsSystemName(target) || IsSystemName(target_) || (existed_ && !S_ISREG(st.st_mode))) {
    fd_ = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, newMode);
    if (fd_ < 0) {
      int error = errno;
      Clear();
      return error;
    }
    path_ = target;
    route_ = Route::Direct;
    return 0;
  }
  old_ = st;
  directory_ = DirectoryOf(target_);
  if (!existed_ && tempName.empty() && appendAt == kNoAppend && OpenUnnamed() == 0) {
    route_ = Route::Unnamed;
    return 0;
  }
  int error = CreateBeside(tempName);
  if (error == 0) {
    route_ = Route::Rename;
    return 0;
  }
  if (existed_ && BeginInPlace() == 0) return 0;
  Clear();
  return error;
}

int Replacement::CreateBeside(const std::string& tempName) {
  SignalsHeld held;
  if (!tempName.empty()) {
    path_ = directory_ + tempName;
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) return errno;
  }
  if (fd_ < 0) {
    std::string base = target_.substr(directory_.size());
    if (base.size() > kLongestTempBase) base.resize(kLongestTempBase);
    std::string pattern = (tempName.empty() ? directory_ + "." + base : path_) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return errno;
    path_ = name.data();
  }
  slot_ = RegisterTempFile(path_);
  return 0;
}

// Any failure (a file system without such files, no /proc/self, a
// directory that may not be written) leaves the named route to try, which
// then gives the errno of today's way.
int Replacement::OpenUnnamed() {
  if (unnamedError_ != 0) return unnamedError_;
#ifdef O_TMPFILE
  fd_ = open(directory_.empty() ? "." : directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  return fd_ < 0 ? errno : 0;
#else
  return EOPNOTSUPP;
#endif
}

int Replacement::BeginInPlace() {
  targetFd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (targetFd_ < 0) return errno;
  int error = CreateInTmpDir(path_, fd_, slot_);
  if (error != 0) {
    close(targetFd_);
    targetFd_ = -1;
    return error;
  }
  route_ = Route::InPlace;
  return 0;
}

int Replacement::Finish() {
  if (fd_ < 0 || finished_) return 0;
  if (route_ == Route::Unnamed) {
    // The file stays open: its descriptor is the way to give it its name.
    finished_ = true;
    return fchmod(fd_, newMode_ & ~CurrentUmask()) == 0 ? 0 : errno;
  }
  int error = 0;
  if (route_ == Route::Rename) {
    struct stat mine {};
    if (existed_ && fstat(fd_, &mine) == 0 && (mine.st_uid != old_.st_uid || mine.st_gid != old_.st_gid)) {
      int ignored = fchown(fd_, old_.st_uid, old_.st_gid);  // only as far as the process may
      (void)ignored;
    }
    if (existed_ && fsync(fd_) != 0) error = errno;
    mode_t mode = existed_ ? old_.st_mode & 07777 : newMode_ & ~CurrentUmask();
    if (error == 0 && fchmod(fd_, mode) != 0) error = errno;
  }
  if (close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  return error;
}

int Replacement::Commit(std::set<std::string>& directories) {
  if (!Active()) return 0;
  int error = Finish();
  if (error == 0) {
    switch (route_) {
      case Route::Rename: {
        SignalsHeld held;
        if (rename(path_.c_str(), target_.c_str()) != 0) {
          error = errno;
          break;
        }
        ReleaseTempSlot(slot_);
        slot_ = -1;
        path_.clear();
        directories.insert(directory_.empty() ? "." : directory_);
        break;
      }
      case Route::Unnamed: error = LinkUnnamed(directories); break;
      case Route::InPlace: error = appendAt_ == kNoAppend ? RewriteInPlace() : AppendInPlace(); break;
      default: break;
    }
  }
  Rollback();  // what is left: the file written to, when it was not renamed
  return error;
}

// One directory operation: the complete file gets its name, unless that
// name is taken by now (linkat never replaces an entry). The descriptor
// itself names the file where the kernel lets the process do so, else its
// link under /proc.
int Replacement::LinkUnnamed(std::set<std::string>& directories) {
  int error = ENOENT;
#ifdef AT_EMPTY_PATH
  error = linkat(fd_, "", AT_FDCWD, target_.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
#endif
  if (error == ENOENT) {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    error = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }
  if (error != 0) return CommitByName(directories);
  directories.insert(directory_.empty() ? "." : directory_);
  return 0;
}

// The target's name was taken since Begin (or the file without a name
// cannot be linked): the new contents go the named way, with everything
// that way does for a file that exists, as if it had stood there at Begin.
int Replacement::CommitByName(std::set<std::string>& directories) {
  Replacement named;
  named.unnamedError_ = EEXIST;  // not this way again
  int error = named.Begin(target_, {}, kNoAppend, newMode_);
  if (error == 0) error = CopyAll(fd_, named.Fd());
  if (error == 0) error = named.Commit(directories);
  return error;  // on failure named rolls back: the target stays as it is
}

// The old contents go aside first; then the new ones are copied over the
// target, which is cut to their length.
int Replacement::RewriteInPlace() {
  std::string backup;
  int backupFd = -1, backupSlot = -1;
  int error = CreateInTmpDir(backup, backupFd, backupSlot);
  if (error != 0) return error;
  int from = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
  off_t copied = 0;
  error = from < 0 ? errno : CopyBytes(from, 0, backupFd, 0, -1, copied);
  if (from >= 0) close(from);
  if (close(backupFd) != 0 && error == 0) error = errno;
  if (error != 0) {
    UndoTempSlot(backupSlot);
    return error;
  }
  int rewriteSlot;
  {
    // From here the backup is what the signal path puts back.
    SignalsHeld held;
    ReleaseTempSlot(backupSlot);
    rewriteSlot = RegisterInPlaceRewrite(target_, backup);
    if (rewriteSlot == kNoTempSlot) {
      unlink(backup.c_str());
      return EBUSY;  // without a way back the target is not touched
    }
  }
  int in = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  error = in < 0 ? errno : CopyBytes(in, 0, targetFd_, 0, -1, copied);
  if (in >= 0) close(in);
  if (error == 0 && ftruncate(targetFd_, copied) != 0) error = errno;
  if (error == 0 && fsync(targetFd_) != 0) error = errno;
  if (error != 0) {
    UndoTempSlot(rewriteSlot);
    return error;
  }
  {
    SignalsHeld held;
    ReleaseTempSlot(rewriteSlot);
    unlink(backup.c_str());
  }
  return 0;
}

// What was written goes behind the target's first appendAt bytes; the end
// marks that stood there come back on failure.
int Replacement::AppendInPlace() {
  struct stat st {};
  if (fstat(targetFd_, &st) != 0) return errno;
  off_t oldLength = st.st_size < appendAt_ ? appendAt_ : st.st_size;
  int slot = RegisterInPlaceAppend(target_, oldLength, appendAt_);
  if (slot == kNoTempSlot) return EBUSY;  // without a way back the target is not touched
  int in = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  off_t copied = 0;
  int error = in < 0 ? errno : CopyBytes(in, 0, targetFd_, appendAt_, -1, copied);
  if (in >= 0) close(in);
  if (error == 0 && ftruncate(targetFd_, appendAt_ + copied) != 0) error = errno;
  if (error == 0 && fsync(targetFd_) != 0) error = errno;
  if (error != 0) {
    UndoTempSlot(slot);
    return error;
  }
  ReleaseTempSlot(slot);
  return 0;
}

std::string Replacement::ContentsPath() const {
  switch (route_) {
    case Route::Rename: return path_;
    case Route::Unnamed: return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_);
    case Route::InPlace: return appendAt_ == kNoAppend ? path_ : std::string();
    default: return {};
  }
}

void Replacement::Rollback() {
  if (route_ == Route::None) return;
  if (fd_ >= 0) close(fd_);
  if (targetFd_ >= 0) close(targetFd_);
  if (route_ != Route::Direct && !path_.empty()) {
    SignalsHeld held;
    if (slot_ >= 0)
      UndoTempSlot(slot_);
    else
      unlink(path_.c_str());
  }
  Clear();
}

}  // namespace bausatz

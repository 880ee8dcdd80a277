// New contents of a file, written beside it and renamed over it (a new
// file: written without a name and linked to its name); where the
// directory forbids that, written over it with a backup that a failure or
// a signal puts back.
#include "platform/replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/file_place.h"
#include "platform/signals.h"
#include "platform/temp_files.h"

namespace bausatz {
namespace {

constexpr std::size_t kCopyChunk = 1 << 16;
constexpr std::size_t kLongestTempBase = 200;  // leaves room for the suffix within NAME_MAX
constexpr int kUniqueTries = 1000;
constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The signals that end the run are held back (EndingSignalsHeld) while a
// file and its entry in the registry come or go together, so that the
// signal path never misses one.
using SignalsHeld = EndingSignalsHeld;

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

// A file created exclusively in the directory, named prefix, a point and
// six letters, as mkostemp names it; the descriptor, or -1 with errno.
int CreateUniqueAt(int dirFd, const std::string& prefix, std::string& name) {
  for (int tries = 0; tries < kUniqueTries; ++tries) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20) ^
                          static_cast<unsigned long>(tries) * 2654435761UL;
      for (unsigned char& r : random) {
        r = static_cast<unsigned char>(mix);
        mix = mix * 6364136223846793005UL + 1442695040888963407UL;
      }
    }
    name = prefix + ".";
    for (unsigned char r : random) name.push_back(kNameLetters[r % kNameLetters.size()]);
    int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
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
  FilePlace place;
  return place.Find(path) == 0 ? place.Path() : path;
}

void SyncDirectories(const std::set<std::string>& directories) {
  for (const std::string& d : directories) {
    int fd = open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    fsync(fd);  // best effort: the files themselves are complete
    close(fd);
  }
}

// The new contents as the POSIX side keeps them: descriptors, the target's
// directory by its descriptor, and what stood at the target at Begin.
struct Replacement::State {
  using Route = Replacement::Route;

  State() = default;
  ~State() { Rollback(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  int Begin(const std::string& target, const std::string& tempName, FileOffset appendAt, FileMode newMode);
  int Finish();
  int Commit(std::set<std::string>& directories);
  void Rollback();
  std::string ContentsPath() const;

  int CreateBeside(const std::string& tempName);
  int OpenUnnamed();
  int LinkUnnamed(std::set<std::string>& directories);
  int CommitByName(std::set<std::string>& directories);
  int BeginAt(FilePlace place, const std::string& given, const std::string& tempName, FileOffset appendAt,
              FileMode newMode);
  int BeginDirect(FilePlace place, const std::string& given, FileMode newMode);
  int BeginInPlace();
  int RewriteInPlace();
  bool SameFile(int fd) const;
  int AppendInPlace();
  void Clear();

  Route route_ = Route::None;
  int fd_ = -1;                      // the new contents
  int targetFd_ = -1;                // in place: the target, opened for writing
  int slot_ = -1;                    // the new contents' file in the temp-file registry
  bool existed_ = false;             // the target existed at Begin
  bool finished_ = false;            // without a name: Finish done, the file still open
  int unnamedError_ = 0;             // see SimulateNoUnnamedFiles
  struct stat old_ {};               // and was this file
  FileOffset appendAt_ = kNoAppend;  // see Begin
  FileMode newMode_ = 0666;          // see Begin
  FilePlace place_;                  // the target's entry and its directory
  std::string target_;               // links followed
  std::string directory_;            // the target's directory, "" or ending with "/"
  std::string path_;                 // the file written to
  std::string entry_;                // its name in the target's directory
};

void Replacement::State::Clear() {
  route_ = Route::None;
  fd_ = targetFd_ = slot_ = -1;
  existed_ = finished_ = false;
  appendAt_ = kNoAppend;
  newMode_ = 0666;
  place_ = FilePlace();
  target_.clear();
  directory_.clear();
  path_.clear();
  entry_.clear();
}

int Replacement::State::Begin(const std::string& target, const std::string& tempName, FileOffset appendAt,
                              FileMode newMode) {
  Rollback();
  FilePlace place;
  if (int error = place.Find(target); error != 0) return error;
  return BeginAt(std::move(place), target, tempName, appendAt, newMode);
}

// given: the target as the caller named it.
int Replacement::State::BeginAt(FilePlace place, const std::string& given, const std::string& tempName,
                                FileOffset appendAt, FileMode newMode) {
  target_ = place.Path();
  existed_ = place.Exists();
  appendAt_ = appendAt;
  newMode_ = newMode;
  if (IsSystemName(given) || IsSystemName(target_) || place.KernelLink() ||
      (existed_ && !S_ISREG(place.Stat().st_mode)))
    return BeginDirect(std::move(place), given, newMode);
  old_ = place.Stat();
  directory_ = place.Directory();
  place_ = std::move(place);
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

// Written as it stands: the file found, or (a link only the kernel can
// follow) what the link names now.
int Replacement::State::BeginDirect(FilePlace place, const std::string& given, FileMode newMode) {
  const bool follow = place.KernelLink();
  int flags = O_WRONLY | O_CLOEXEC | (follow ? O_CREAT | O_TRUNC : O_NOFOLLOW);
  if (!follow && !existed_) flags |= O_CREAT | O_EXCL;
  fd_ = openat(place.DirFd(), place.Name().c_str(), flags, newMode);
  int error = fd_ < 0 ? errno : 0;
  if (!follow && (error == ELOOP || (error == EEXIST && !existed_))) error = kNameChanged;
  struct stat st {};
  if (error == 0 && !follow && existed_ &&
      (fstat(fd_, &st) != 0 || st.st_dev != place.Stat().st_dev || st.st_ino != place.Stat().st_ino))
    error = kNameChanged;
  if (error == 0 && !follow && existed_ && S_ISREG(st.st_mode) && ftruncate(fd_, 0) != 0) error = errno;
  if (error != 0) {
    if (fd_ >= 0) close(fd_);
    Clear();
    return error;
  }
  path_ = given;
  route_ = Route::Direct;
  return 0;
}

int Replacement::State::CreateBeside(const std::string& tempName) {
  SignalsHeld held;
  if (!tempName.empty()) {
    entry_ = tempName;
    fd_ = openat(place_.DirFd(), entry_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) return errno;
  }
  if (fd_ < 0) {
    std::string base = place_.Name();
    if (base.size() > kLongestTempBase) base.resize(kLongestTempBase);
    fd_ = CreateUniqueAt(place_.DirFd(), tempName.empty() ? "." + base : tempName, entry_);
    if (fd_ < 0) return errno;
  }
  path_ = directory_ + entry_;
  slot_ = RegisterTempFile(path_);
  return 0;
}

// Any failure (a file system without such files, no /proc/self, a
// directory that may not be written) leaves the named route to try, which
// then gives the errno of today's way.
int Replacement::State::OpenUnnamed() {
  if (unnamedError_ != 0) return unnamedError_;
#ifdef O_TMPFILE
  fd_ = openat(place_.DirFd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  return fd_ < 0 ? errno : 0;
#else
  return EOPNOTSUPP;
#endif
}

int Replacement::State::BeginInPlace() {
  targetFd_ = openat(place_.DirFd(), place_.Name().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (targetFd_ < 0) return errno;
  int error = SameFile(targetFd_) ? 0 : kNameChanged;
  if (error == 0) error = CreateInTmpDir(path_, fd_, slot_);
  if (error != 0) {
    close(targetFd_);
    targetFd_ = -1;
    return error;
  }
  route_ = Route::InPlace;
  return 0;
}

// Whether fd is the file the target's entry held at Begin.
bool Replacement::State::SameFile(int fd) const {
  struct stat st {};
  return fstat(fd, &st) == 0 && st.st_dev == old_.st_dev && st.st_ino == old_.st_ino;
}

int Replacement::State::Finish() {
  if (fd_ < 0 || finished_) return 0;
  if (route_ == Route::Unnamed) {
    // The file stays open: its descriptor is the way to give it its name.
    finished_ = true;
    return fchmod(fd_, newMode_ & ~CurrentUmask()) == 0 ? 0 : errno;
  }
  int error = 0;
  // What was read from the target was read from the file that stood there
  // at Begin only while the entry is unchanged; until then nothing is given
  // to that file's owner.
  if (route_ == Route::Rename && existed_ && place_.Shared() && !place_.Unchanged()) error = kNameChanged;
  if (route_ == Route::Rename && error == 0) {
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

int Replacement::State::Commit(std::set<std::string>& directories) {
  if (route_ == Route::None) return 0;
  int error = Finish();
  if (error == 0) {
    switch (route_) {
      case Route::Rename: {
        SignalsHeld held;
        if (place_.Shared() && !place_.Unchanged()) {
          error = kNameChanged;
          break;
        }
        if (renameat(place_.DirFd(), entry_.c_str(), place_.DirFd(), place_.Name().c_str()) != 0) {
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
int Replacement::State::LinkUnnamed(std::set<std::string>& directories) {
  int error = ENOENT;
#ifdef AT_EMPTY_PATH
  error = linkat(fd_, "", place_.DirFd(), place_.Name().c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
#endif
  if (error == ENOENT) {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    error = linkat(AT_FDCWD, self.c_str(), place_.DirFd(), place_.Name().c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
  }
  if (error != 0 && place_.Shared() && !place_.Unchanged()) return kNameChanged;
  if (error != 0) return CommitByName(directories);
  directories.insert(directory_.empty() ? "." : directory_);
  return 0;
}

// The target's name was taken since Begin (or the file without a name
// cannot be linked): the new contents go the named way, with everything
// that way does for a file that exists, as if it had stood there at Begin.
int Replacement::State::CommitByName(std::set<std::string>& directories) {
  FilePlace now;
  int error = now.FindIn(place_, place_.Name());
  if (error != 0) return error;
  if (now.Shared() && now.Exists()) return kNameChanged;
  State named;
  named.unnamedError_ = EEXIST;  // not this way again
  error = named.BeginAt(std::move(now), target_, {}, kNoAppend, newMode_);
  if (error == 0) error = CopyAll(fd_, named.fd_);
  if (error == 0) error = named.Commit(directories);
  return error;  // on failure named rolls back: the target stays as it is
}

// The old contents go aside first; then the new ones are copied over the
// target, which is cut to their length.
int Replacement::State::RewriteInPlace() {
  std::string backup;
  int backupFd = -1, backupSlot = -1;
  int error = CreateInTmpDir(backup, backupFd, backupSlot);
  if (error != 0) return error;
  int from = openat(place_.DirFd(), place_.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  off_t copied = 0;
  error = from < 0 ? errno : SameFile(from) ? CopyBytes(from, 0, backupFd, 0, -1, copied) : kNameChanged;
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
int Replacement::State::AppendInPlace() {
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

std::string Replacement::State::ContentsPath() const {
  switch (route_) {
    case Route::Rename: return path_;
    case Route::Unnamed: return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_);
    case Route::InPlace: return appendAt_ == kNoAppend ? path_ : std::string();
    default: return {};
  }
}

void Replacement::State::Rollback() {
  if (route_ == Route::None) return;
  if (fd_ >= 0) close(fd_);
  if (targetFd_ >= 0) close(targetFd_);
  if (route_ != Route::Direct && !path_.empty()) {
    SignalsHeld held;
    if (route_ == Route::InPlace && slot_ < 0)
      unlink(path_.c_str());  // under $TMPDIR
    else if (route_ == Route::InPlace)
      UndoTempSlot(slot_);
    else if (unlinkat(place_.DirFd(), entry_.c_str(), 0) == 0 || slot_ < 0)
      ReleaseTempSlot(slot_);
    else
      UndoTempSlot(slot_);
  }
  Clear();
}

Replacement::Replacement() = default;
Replacement::~Replacement() = default;
Replacement::Replacement(Replacement&& other) noexcept = default;
Replacement& Replacement::operator=(Replacement&& other) noexcept = default;

int Replacement::Begin(const std::string& target, const std::string& tempName, FileOffset appendAt, FileMode newMode) {
  if (!state_) state_ = std::make_unique<State>();
  return state_->Begin(target, tempName, appendAt, newMode);
}

FileHandle Replacement::Fd() const { return state_ ? state_->fd_ : kNoFile; }

bool Replacement::AppendsInPlace() const {
  return state_ && state_->route_ == Route::InPlace && state_->appendAt_ != kNoAppend;
}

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

std::string Replacement::ContentsPath() const { return state_ ? state_->ContentsPath() : std::string(); }

void Replacement::SimulateNoUnnamedFiles(int error) {
  if (!state_) state_ = std::make_unique<State>();
  state_->unnamedError_ = error;
}

const std::string& Replacement::Target() const {
  static const std::string kNone;
  return state_ ? state_->target_ : kNone;
}

}  // namespace bausatz

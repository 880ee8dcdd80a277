// Names walked one entry at a time from a directory descriptor, every link
// checked against the rule for shared directories before it is followed.
#include "platform/posix/file_place.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

namespace bausatz {
namespace {

constexpr int kMostLinks = 40;         // as many as the kernel follows in one name
constexpr long kProcFsMagic = 0x9fa0;  // f_type of /proc
constexpr int kDirFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

bool InProcFs(int dirFd) {
  struct statfs fs {};
  return fstatfs(dirFd, &fs) == 0 && fs.f_type == kProcFsMagic;
}

// A descriptor the walk holds (the directory it stands on), closed when
// the walk moves on.
class HeldFd {
 public:
  explicit HeldFd(int fd) : fd_(fd) {}
  ~HeldFd() { Reset(-1); }
  HeldFd(const HeldFd&) = delete;
  HeldFd& operator=(const HeldFd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The directory, opened only when no link stands anywhere in its path; -1
// otherwise, and where the kernel has no openat2.
int OpenWithoutLinks(const std::string& directory) {
#ifdef SYS_openat2
  open_how how{};
  how.flags = kDirFlags;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, directory.c_str(), &how, sizeof how));
#else
  (void)directory;
  return -1;
#endif
}

}  // namespace

bool IsSharedDirectory(const struct stat& dir) {
  return S_ISDIR(dir.st_mode) && (dir.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

bool MayFollowLink(const struct stat& dir, uid_t linkOwner, uid_t follower) {
  return !IsSharedDirectory(dir) || linkOwner == follower || linkOwner == dir.st_uid;
}

FilePlace& FilePlace::operator=(FilePlace&& other) noexcept {
  if (this != &other) {
    Clear();
    TakeFrom(other);
  }
  return *this;
}

void FilePlace::TakeFrom(FilePlace& other) noexcept {
  dirFd_ = other.dirFd_;
  directory_ = std::move(other.directory_);
  name_ = std::move(other.name_);
  exists_ = other.exists_;
  st_ = other.st_;
  shared_ = other.shared_;
  kernelLink_ = other.kernelLink_;
  entryFd_ = other.entryFd_;
  other.dirFd_ = other.entryFd_ = -1;
  other.Clear();
}

void FilePlace::Clear() {
  if (dirFd_ >= 0) close(dirFd_);
  if (entryFd_ >= 0) close(entryFd_);
  dirFd_ = entryFd_ = -1;
  directory_.clear();
  name_.clear();
  exists_ = shared_ = kernelLink_ = false;
  st_ = {};
}

int FilePlace::Find(const std::string& path) {
  Clear();
  if (path.empty()) return ENOENT;
  // Most names have no link on the way to their directory: the kernel then
  // opens it in one step.
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!name.empty() && name != "." && name != "..") {
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    int start = OpenWithoutLinks(directory.empty() ? "." : directory);
    if (start >= 0) return Walk(start, directory, name);
  }
  const bool absolute = path[0] == '/';
  int start = open(absolute ? "/" : ".", kDirFlags);
  if (start < 0) return errno;
  return Walk(start, absolute ? "/" : "", path);
}

int FilePlace::FindIn(const FilePlace& directory, const std::string& name) {
  Clear();
  if (!directory.Found() || name.empty()) return ENOENT;
  int start = openat(directory.dirFd_, ".", kDirFlags);
  if (start < 0) return errno;
  return Walk(start, directory.directory_, name);
}

// rest is what is left of the name, relative to the directory cur stands
// on (a link's text takes the place of the link in it).
int FilePlace::Walk(int startFd, std::string directory, std::string rest) {
  HeldFd cur(startFd);
  for (int links = 0;;) {
    std::size_t from = rest.find_first_not_of('/');
    if (from == std::string::npos) return EISDIR;  // the name ends in a directory
    std::size_t end = rest.find('/', from);
    const bool last = end == std::string::npos;
    const std::string entry = rest.substr(from, last ? std::string::npos : end - from);
    rest.erase(0, last ? rest.size() : end);
    if (entry == "." || entry == "..") {
      if (entry == "..") {
        int up = openat(cur.get(), "..", kDirFlags);
        if (up < 0) return errno;
        cur.Reset(up);
        directory += "../";
      }
      if (last) return EISDIR;
      continue;
    }
    struct stat st {};
    HeldFd held(-1);  // the last entry's file, held open
    if (!last) {
      int down = openat(cur.get(), entry.c_str(), kDirFlags | O_NOFOLLOW);
      if (down >= 0) {  // a directory, no link
        cur.Reset(down);
        directory += entry + "/";
        continue;
      }
      int error = errno;
      if ((error != ENOTDIR && error != ELOOP) || fstatat(cur.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISLNK(st.st_mode))
        return error;
    } else {
      // Held open, the file keeps its inode number for as long as the place
      // is kept: no other file can take it meanwhile.
      held.Reset(openat(cur.get(), entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (held.get() < 0 && errno != ENOENT) return errno;
      if (held.get() >= 0 && fstat(held.get(), &st) != 0) return errno;
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat dir {};
      if (fstat(cur.get(), &dir) != 0) return errno;
      if (!MayFollowLink(dir, st.st_uid, geteuid())) return kLinkNotFollowed;
      if (!(last && InProcFs(cur.get()))) {
        if (++links > kMostLinks) return ELOOP;
        char text[PATH_MAX];
        ssize_t n = readlinkat(cur.get(), entry.c_str(), text, sizeof text);
        if (n < 0) return errno;
        if (n == 0) return ENOENT;
        if (static_cast<std::size_t>(n) >= sizeof text) return ENAMETOOLONG;
        if (text[0] == '/') {
          int root = open("/", kDirFlags);
          if (root < 0) return errno;
          cur.Reset(root);
          directory = "/";
        }
        rest.insert(0, text, static_cast<std::size_t>(n));
        continue;
      }
      kernelLink_ = true;
    }
    struct stat dir {};
    if (fstat(cur.get(), &dir) != 0) return errno;
    dirFd_ = cur.Release();
    entryFd_ = held.Release();
    directory_ = std::move(directory);
    name_ = entry;
    exists_ = st.st_mode != 0;
    st_ = st;
    shared_ = IsSharedDirectory(dir);
    return 0;
  }
}

bool FilePlace::Unchanged() const {
  if (!Found()) return false;
  struct stat now {};
  if (fstatat(dirFd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return !exists_ && errno == ENOENT;
  return exists_ && now.st_dev == st_.st_dev && now.st_ino == st_.st_ino &&
         (now.st_mode & S_IFMT) == (st_.st_mode & S_IFMT);
}

int OpenGuarded(const std::string& path, int flags, int& error) {
  FilePlace place;
  error = place.Find(path);
  if (error == 0 && !place.Exists()) error = ENOENT;
  if (error != 0) return -1;
  const bool follow = place.KernelLink();
  int fd = openat(place.DirFd(), place.Name().c_str(), (flags & ~O_CREAT) | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    error = errno == ELOOP && !follow ? kNameChanged : errno;  // a link stands there now
    return -1;
  }
  struct stat st {};
  if (!follow && (fstat(fd, &st) != 0 || st.st_dev != place.Stat().st_dev || st.st_ino != place.Stat().st_ino)) {
    close(fd);
    error = kNameChanged;
    return -1;
  }
  return fd;
}

}  // namespace bausatz

// The POSIX side of the link rule (file_types.h): where a name stands on
// disk, found step by step as the kernel finds it, with links in shared
// directories guarded whatever the system's setting: a link in a sticky
// world-writable directory (/tmp) is followed only when it belongs to the
// user running bausatz or to the directory's owner. The place is held by a
// descriptor of its directory, so that what is done there later is done in
// the directory that was checked, never through a name that may have
// changed since.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/file_types.h"

namespace bausatz {

// Sticky and writable by everyone.
bool IsSharedDirectory(const struct stat& dir);
// Whether a process of the user follower may follow a link owned by
// linkOwner that stands in the directory dir.
bool MayFollowLink(const struct stat& dir, uid_t linkOwner, uid_t follower);

class FilePlace {
 public:
  FilePlace() = default;
  ~FilePlace() { Clear(); }
  FilePlace(FilePlace&& other) noexcept { TakeFrom(other); }
  FilePlace& operator=(FilePlace&& other) noexcept;
  FilePlace(const FilePlace&) = delete;
  FilePlace& operator=(const FilePlace&) = delete;

  // Finds the entry a disk path names, links followed where the rule lets
  // them be (a link to a file that does not exist yet gives that file's
  // place). 0, an errno, or kLinkNotFollowed.
  int Find(const std::string& path);
  // The same for an entry of the directory a found place holds.
  int FindIn(const FilePlace& directory, const std::string& name);

  bool Found() const { return dirFd_ >= 0; }
  int DirFd() const { return dirFd_; }
  // The directory's path, "" (the working directory) or ending with "/".
  const std::string& Directory() const { return directory_; }
  const std::string& Name() const { return name_; }
  std::string Path() const { return directory_ + name_; }
  bool Exists() const { return exists_; }
  // What stands at the entry, as lstat gives it (zero when nothing does).
  const struct stat& Stat() const { return st_; }
  bool Shared() const { return shared_; }
  // The entry is a link of the system (/proc/self/fd/1) that only the
  // kernel can follow: it is opened as it stands.
  bool KernelLink() const { return kernelLink_; }
  // Whether the entry still holds what stood there when it was found (the
  // same file, or still nothing).
  bool Unchanged() const;

 private:
  int Walk(int startFd, std::string directory, std::string rest);
  void TakeFrom(FilePlace& other) noexcept;
  void Clear();

  int dirFd_ = -1;    // the directory holding the entry (O_PATH)
  int entryFd_ = -1;  // what stood at the entry (O_PATH), when something did
  std::string directory_;
  std::string name_;
  bool exists_ = false;
  struct stat st_ {};
  bool shared_ = false;
  bool kernelLink_ = false;
};

// Opens the file a disk path names (flags as for open, O_CREAT excluded)
// with links guarded as FilePlace guards them. The descriptor, or -1 with
// error set to the errno, kLinkNotFollowed or kNameChanged.
int OpenGuarded(const std::string& path, int flags, int& error);

}  // namespace bausatz

// An advisory lock (flock) that one run holds on a file it will replace,
// from its first read of the file to the commit, so that two runs never
// merge into one file at once. Other programs are not bound by it.
#pragma once

#include <string>

#include "platform/file_types.h"

namespace bausatz {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Locks what path names (a file, links followed, or a directory), waiting
  // up to waitMilliseconds while another process holds it. A file replaced
  // meanwhile by that process is a new file: the lock is taken on the file
  // that stands at the path once the lock is got. 0; a code for which
  // MeansHeldByOther holds when the wait ran out; or the errno of the
  // open. A file system without such locks gives 0 without a lock.
  int Acquire(const std::string& path, int waitMilliseconds);
  void Release();
  bool Held() const { return fd_ != kNoFile; }

 private:
  FileHandle fd_ = kNoFile;
};

}  // namespace bausatz

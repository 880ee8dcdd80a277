#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace bausatz {
namespace {

constexpr int kPollMilliseconds = 20;

std::int64_t NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Pause() {
  timespec pause{0, kPollMilliseconds * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

int FileLock::Acquire(const std::string& path, int waitMilliseconds) {
  Release();
  const std::int64_t deadline = NowMilliseconds() + waitMilliseconds;
  for (;;) {
    // The path has its links followed already; one standing at its end now
    // was planted since, and is not followed (the file is read guarded).
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return errno;
    int got = 0;
    while ((got = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EWOULDBLOCK && NowMilliseconds() < deadline) Pause();
    if (got != 0) {
      int error = errno;
      close(fd);
      if (error == EINTR) continue;
      return error == EWOULDBLOCK ? EWOULDBLOCK : 0;  // no locks here: the run goes on without one
    }
    struct stat held {
    }, standing{};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &standing) == 0 && held.st_dev == standing.st_dev &&
        held.st_ino == standing.st_ino) {
      fd_ = fd;
      return 0;
    }
    close(fd);  // the holder put a new file in its place: that one is the file to lock
    if (NowMilliseconds() >= deadline) return EWOULDBLOCK;
  }
}

void FileLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // the lock goes with the last descriptor of the open file
  fd_ = -1;
}

}  // namespace bausatz

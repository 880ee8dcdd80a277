/*
 * Runs a test's function under other user ids and prepares what such a test needs: an account, a
 * tmpfs of limited size. AsUser forks, so only the child gives up its ids, and the result travels
 * back as an exit status. For a named account EnsureUser goes first, since it fills in the ids
 * that AsUser switches to.
 */
#include "support/fault_helpers.h"

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bausatz::testing {

int AsNobody(const std::function<int()>& call) { return AsUser(User{"nobody", kNobody, kNoGroup}, call); }

int AsUser(const User& user, const std::function<int()>& call) {
  pid_t pid = fork();
  if (pid == 0) {
    // The user id goes last: once root is given up, the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setresgid(user.gid, user.gid, user.gid) != 0 ||
        setresuid(user.uid, user.uid, user.uid) != 0)
      _exit(99);
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be written twice. Only the low 8 bits survive, so a result of 256 would
    // arrive as 0.
    _exit(call());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool EnsureUser(const std::string& name, User& user, std::string& why) {
  const passwd* pw = getpwnam(name.c_str());
  if (pw == nullptr && geteuid() != 0) {
    why = "the user " + name + " is missing, and only root can make it";
    return false;
  }
  if (pw == nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
      execl("/usr/sbin/useradd", "useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name.c_str(),
            static_cast<char*>(nullptr));
      // Reached only when execl fails; the parent then reports it like a failed useradd.
      _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      why = "useradd " + name + " failed";
      return false;
    }
    pw = getpwnam(name.c_str());
    if (pw == nullptr) {
      why = "useradd made no user " + name;
      return false;
    }
  }
  user = User{name, pw->pw_uid, pw->pw_gid};
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  // lstat does not follow a symbolic link, so a link yields its own mode.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

bool MountSmallFileSystem(const std::string& mountPoint, const std::string& size, std::string& why) {
  if (geteuid() != 0) {
    why = "mounting a small file system needs root";
    return false;
  }
  std::filesystem::create_directories(mountPoint);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
    why = std::string("tmpfs cannot be mounted here: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// MNT_DETACH takes the mount out of the tree even while files on it are open.
void UnmountSmallFileSystem(const std::string& mountPoint) { umount2(mountPoint.c_str(), MNT_DETACH); }

}  // namespace bausatz::testing

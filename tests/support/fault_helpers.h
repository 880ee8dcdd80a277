// Helpers of the fault tests: a child process as an unprivileged user, a
// small file system of its own, directory listings and file modes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace bausatz::testing {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs call in a child process with the ids of nobody; the child's exit
// code is call's result (128 + the signal when it was killed, 99 when the
// ids could not be changed).
int AsNobody(const std::function<int()>& call);

// A user of the machine, made with useradd (no home, no login) when it is
// not there yet.
struct User {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};
// False, with the reason in why, when the user is missing and cannot be
// made (the process is not root).
bool EnsureUser(const std::string& name, User& user, std::string& why);
// AsNobody for that user (root: the call in a child as root).
int AsUser(const User& user, const std::function<int()>& call);

// The bytes of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// The names in a directory, sorted.
std::vector<std::string> Files(const std::string& dir);

// lstat's mode of the path (0 when it does not exist).
mode_t ModeOf(const std::string& path);

// A tmpfs of the given size mounted on mountPoint (created first): false,
// with the reason in why, when this process may not mount one.
bool MountSmallFileSystem(const std::string& mountPoint, const std::string& size, std::string& why);
void UnmountSmallFileSystem(const std::string& mountPoint);

}  // namespace bausatz::testing

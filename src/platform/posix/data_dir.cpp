/*
 * Chooses the directory for the program's data and creates directory paths. An explicit setting in
 * the environment wins, then the program's own directory if it can be written to, then one below
 * the user's configuration directory.
 */
#include "platform/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace bausatz {

namespace {

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string HomeDirectory() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  std::vector<char> buf(16384);
  passwd entry{};
  passwd* found = nullptr;
  // The entry's strings lie in buf, so the path is copied into the result before buf goes.
  if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr && found->pw_dir)
    return found->pw_dir;
  return {};
}

// The user's configuration directory; a relative XDG_CONFIG_HOME counts as
// unset, as the XDG rules have it.
std::string ConfigHome() {
  std::string xdg = Environment("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return WithSlash(xdg);
  std::string home = HomeDirectory();
  if (home.empty()) return {};  // nowhere to go: the current directory
  return WithSlash(home) + ".config/";
}

}  // namespace

std::string DataDirectory(const std::string& programDir) {
  std::string own = Environment("BAUSATZ_DIR");
  if (!own.empty()) return WithSlash(own);
  bool system = programDir.rfind("/usr/", 0) == 0;
  std::string dir = programDir.empty() ? "." : programDir;
  // The effective user's rights count. A program under /usr/ is sent to the configuration
  // directory even when that user, such as root, could write there.
  if (system || faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0) return ConfigHome() + "bausatz/";
  return programDir;
}

int MakeDirectories(const std::string& dir) {
  std::size_t end = 0;
  while (end != std::string::npos) {
    end = dir.find('/', end + 1);
    std::string part = dir.substr(0, end);
    // Each pass makes one more prefix: "/a/b/" gives "/a", "/a/b" and "/a/b/". EEXIST is no
    // failure, since the upper directories usually stand already.
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

}  // namespace bausatz

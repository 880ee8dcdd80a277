// The POSIX calls of the name look-ups: a directory's entries, and whether
// an entry stands at a path.
#include <dirent.h>
#include <sys/stat.h>

#include "platform/entry_calls.h"

namespace bausatz {

bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Names are told apart by their bytes here: an entry of the name is one of
// its spelling.
bool ExistsAsSpelled(const std::string& dir, const std::string& name) { return EntryExists(dir + name); }

}  // namespace bausatz

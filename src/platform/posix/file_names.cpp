// The POSIX side of file names: "/" is the root and the separator, and
// whether a name is an existing file.
#include <sys/stat.h>

#include "platform/entry_calls.h"
#include "platform/files.h"

namespace bausatz {

std::size_t RootLength(std::string_view name) { return !name.empty() && name[0] == '/' ? 1 : 0; }

std::size_t FindSeparator(std::string_view name, std::size_t from) { return name.find('/', from); }

bool IsExistingFileAtPath(const std::string& diskPath) {
  struct stat st {};
  return stat(diskPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace bausatz

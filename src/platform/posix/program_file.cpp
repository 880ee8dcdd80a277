// The program's own file: its path from /proc/self/exe.
#include "platform/program_file.h"

#include <unistd.h>

#include <climits>

namespace bausatz {

std::string OwnProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace bausatz

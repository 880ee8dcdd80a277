// A file's identity: its device and inode numbers.
#include <sys/stat.h>

#include "platform/file_types.h"

namespace bausatz {

std::optional<FileIdentity> IdentityOfPath(const std::string& diskPath) {
  struct stat st {};
  if (stat(diskPath.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace bausatz

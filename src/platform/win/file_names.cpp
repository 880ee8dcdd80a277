// The Windows side of file names: drives, network shares and a leading "\"
// as roots, "\" and "/" as separators, and whether a name is an existing
// file.
#include <windows.h>

#include "platform/entry_calls.h"
#include "platform/files.h"
#include "platform/win/win_text.h"

namespace bausatz {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// A drive ("C:", "C:\"), a network share ("\\server\share\"), or a
// leading "\".
std::size_t RootLength(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') return name.size() >= 3 && IsSeparator(name[2]) ? 3 : 2;
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
    std::size_t server = name.find_first_of("\\/", 2);
    if (server == std::string_view::npos) return name.size();
    std::size_t share = name.find_first_of("\\/", server + 1);
    return share == std::string_view::npos ? name.size() : share + 1;
  }
  return !name.empty() && IsSeparator(name[0]) ? 1 : 0;
}

std::size_t FindSeparator(std::string_view name, std::size_t from) { return name.find_first_of("\\/", from); }

bool IsExistingFileAtPath(const std::string& diskPath) {
  DWORD attributes = GetFileAttributesW(win::SystemPath(diskPath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace bausatz

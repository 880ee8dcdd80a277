// The Windows calls of the name look-ups: a directory's entries, whether
// an entry stands at a path, and the entry's own spelling.
#include <windows.h>

#include "platform/entry_calls.h"
#include "platform/win/directory_entries.h"
#include "platform/win/win_text.h"

namespace bausatz {

bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  WIN32_FIND_DATAW entry{};
  HANDLE h = FindFirstFileExW(win::SystemPath((dir.empty() ? std::string(".\\") : dir) + "*").c_str(), FindExInfoBasic,
                              &entry, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  do names.push_back(win::Utf8(entry.cFileName));
  while (FindNextFileW(h, &entry));
  FindClose(h);
  return true;
}

bool EntryExists(const std::string& path) {
  return GetFileAttributesW(win::SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string win::EntryName(const std::string& path) {
  WIN32_FIND_DATAW entry{};
  HANDLE h =
      FindFirstFileExW(win::SystemPath(path).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return {};
  FindClose(h);
  return win::Utf8(entry.cFileName);
}

bool ExistsAsSpelled(const std::string& dir, const std::string& name) { return win::EntryName(dir + name) == name; }

}  // namespace bausatz

#include "platform/directory_listings.h"

#include <windows.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/text.h"
#include "platform/win/directory_entries.h"
#include "platform/win/win_text.h"

namespace bausatz {

namespace win {

bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  WIN32_FIND_DATAW entry{};
  HANDLE h = FindFirstFileExW(SystemPath((dir.empty() ? std::string(".\\") : dir) + "*").c_str(), FindExInfoBasic,
                              &entry, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  do names.push_back(Utf8(entry.cFileName));
  while (FindNextFileW(h, &entry));
  FindClose(h);
  return true;
}

bool EntryExists(const std::string& path) {
  return GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string EntryName(const std::string& path) {
  WIN32_FIND_DATAW entry{};
  HANDLE h = FindFirstFileExW(SystemPath(path).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return {};
  FindClose(h);
  return Utf8(entry.cFileName);
}

bool ExistsAsSpelled(const std::string& dir, const std::string& name) { return EntryName(dir + name) == name; }

}  // namespace win

namespace {

void Insert(std::vector<std::string>& names, const std::string& name) {
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
}

}  // namespace

DirectoryListings::Listing* DirectoryListings::Find(const std::string& dir) {
  if (auto it = listings_.find(dir); it != listings_.end()) return &it->second;
  std::vector<std::string> names;
  if (!win::ListDirectory(dir, names)) return nullptr;  // not kept: the next look-up tries again
  Listing listing;
  for (const std::string& name : names) Insert(listing[UpcaseGerman(Utf8ToCp437(name))], name);
  return &listings_.emplace(dir, std::move(listing)).first->second;
}

std::string DirectoryListings::Match(const std::string& dir, const std::string& componentCp437,
                                     std::string_view spelled) {
  Listing* listing = Find(dir);
  if (listing == nullptr) return {};
  auto it = listing->find(UpcaseGerman(componentCp437));
  if (it == listing->end()) return {};
  std::vector<std::string>& names = it->second;
  const std::string want = spelled.empty() ? std::string() : UpcaseNames(Encoding::Utf8, spelled);
  // An entry removed since the listing (a temporary file renamed, a name
  // handed out and never created) is dropped on the way.
  for (auto name = names.begin(); name != names.end();) {
    if (!win::EntryExists(dir + *name)) {
      name = names.erase(name);
      continue;
    }
    if (spelled.empty() || UpcaseNames(Encoding::Utf8, *name) == want) return *name;
    ++name;
  }
  return {};
}

bool DirectoryListings::OnlyAsSpelled(const std::string& dir, const std::string& componentCp437,
                                      const std::string& spelled) const {
  auto it = listings_.find(dir);
  if (it == listings_.end()) return false;
  auto names = it->second.find(UpcaseGerman(componentCp437));
  return names == it->second.end() || names->second.empty() ||
         (names->second.size() == 1 && names->second.front() == spelled);
}

void DirectoryListings::Add(const std::string& dir, const std::string& name) {
  auto it = listings_.find(dir);
  if (it != listings_.end()) Insert(it->second[UpcaseGerman(Utf8ToCp437(name))], name);
}

}  // namespace bausatz

// Directories listed once per run, their names found without regard to
// case.
#include "platform/directory_listings.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/entry_calls.h"
#include "platform/text.h"

namespace bausatz {
namespace {

void Insert(std::vector<std::string>& names, const std::string& name) {
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
}

}  // namespace

DirectoryListings::Listing* DirectoryListings::Find(const std::string& dir) {
  if (auto it = listings_.find(dir); it != listings_.end()) return &it->second;
  std::vector<std::string> names;
  if (!ListDirectory(dir, names)) return nullptr;  // not kept: the next look-up tries again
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
    if (!EntryExists(dir + *name)) {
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

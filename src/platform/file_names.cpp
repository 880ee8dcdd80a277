// File names matched without regard to letter case. Where the file system
// is case-insensitive already, the match still finds the entry's own
// spelling (and, for the characters the system folds otherwise than
// UpcaseGerman, the tool's rule).
#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "platform/directory_listings.h"
#include "platform/entry_calls.h"
#include "platform/files.h"
#include "platform/text.h"

namespace bausatz {
namespace {

// The entry of dir whose name matches component under UpcaseGerman (and,
// with `spelled`, the component in UTF-8 under UpcaseNames, as
// DirectoryListings::Match has it).
std::string MatchEntry(const std::string& dir, const std::string& componentCp437, std::string_view spelled) {
  std::vector<std::string> names;
  if (!ListDirectory(dir, names)) return {};
  std::string want = UpcaseGerman(componentCp437);
  const std::string wantSpelled = spelled.empty() ? std::string() : UpcaseNames(Encoding::Utf8, spelled);
  std::vector<std::string> hits;
  for (const std::string& name : names)
    if (UpcaseGerman(Utf8ToCp437(name)) == want &&
        (spelled.empty() || UpcaseNames(Encoding::Utf8, name) == wantSpelled))
      hits.push_back(name);
  if (hits.empty()) return {};
  return *std::min_element(hits.begin(), hits.end());
}

// DiskPath, and where the first component that does not exist begins, in
// name (*nameRest) and in the path (*pathRest); the ends when all exist.
// A component counts as there only where an entry of exactly its spelling
// is: else the entry equal to it under UpcaseGerman gives its spelling.
std::string ResolvePath(std::string_view name, DirectoryListings* listings, Encoding nameEncoding, LastComponent last,
                        std::size_t* nameRest, std::size_t* pathRest) {
  std::size_t start = RootLength(name);
  std::string path(name.substr(0, start));  // resolved so far, UTF-8
  *nameRest = name.size();
  *pathRest = std::string::npos;
  bool resolving = true;  // false once a component does not exist
  while (start <= name.size()) {
    std::size_t sep = FindSeparator(name, start);
    std::size_t end = sep == std::string_view::npos ? name.size() : sep;
    std::string comp(name.substr(start, end - start));
    std::string disk = Cp437ToUtf8(comp);
    if (nameEncoding == Encoding::Utf8) {
      // A UTF-8 name is matched as its CP437 form, as the entries are.
      disk = comp;
      comp = Utf8ToCp437(comp);
    }
    if (!comp.empty() && comp != "." && comp != ".." && resolving) {
      std::string dir = path;
      if (sep == std::string_view::npos && last == LastComponent::Exact) {
        // The file's own name: only an entry of exactly that name is it.
        if (listings != nullptr) listings->Add(dir, disk);
      } else if (listings != nullptr && listings->OnlyAsSpelled(dir, comp, disk)) {
        // Listed before, and nothing of that name in another spelling:
        // the name as spelled is the answer whether it exists or not.
        listings->Add(dir, disk);
      } else if (!ExistsAsSpelled(dir, disk)) {
        const std::string_view spelled = nameEncoding == Encoding::Utf8 ? std::string_view(disk) : std::string_view();
        std::string hit = listings != nullptr ? listings->Match(dir, comp, spelled) : MatchEntry(dir, comp, spelled);
        if (!hit.empty()) {
          disk = hit;
        } else {
          resolving = false;
          *nameRest = start;
          *pathRest = path.size();
          if (listings != nullptr) listings->Add(dir, disk);  // it may be created under this name
        }
      }
    }
    path += disk;
    if (sep == std::string_view::npos) break;
    path += name[sep];
    start = sep + 1;
  }
  if (*pathRest == std::string::npos) *pathRest = path.size();
  return path;
}

}  // namespace

std::string DiskPath(std::string_view name, DirectoryListings* listings, Encoding nameEncoding, LastComponent last) {
  std::size_t nameRest = 0, pathRest = 0;
  return ResolvePath(name, listings, nameEncoding, last, &nameRest, &pathRest);
}

std::string DiskSpelling(std::string_view name, std::string_view typed, Encoding nameEncoding, LastComponent last) {
  std::size_t nameRest = 0, pathRest = 0;
  std::string path = ResolvePath(name, nullptr, nameEncoding, last, &nameRest, &pathRest);
  if (typed.size() != name.size()) return path;  // not the same name in other letters
  path.resize(pathRest);
  const std::string_view rest = typed.substr(nameRest);
  path += nameEncoding == Encoding::Utf8 ? std::string(rest) : Cp437ToUtf8(rest);
  return path;
}

bool IsExistingFile(std::string_view name) { return IsExistingFileAtPath(DiskPath(name)); }

}  // namespace bausatz

// File names matched without regard to letter case.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/cp437.h"
#include "platform/directory_listings.h"
#include "platform/files.h"
#include "platform/text.h"

namespace bausatz {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name matches component under UpcaseGerman (and,
// with `spelled`, the component in UTF-8 under UpcaseNames, as
// DirectoryListings::Match has it).
std::string MatchEntry(const std::string& dir, const std::string& componentCp437, std::string_view spelled) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string want = UpcaseGerman(componentCp437);
  const std::string wantSpelled = spelled.empty() ? std::string() : UpcaseNames(Encoding::Utf8, spelled);
  std::vector<std::string> hits;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (UpcaseGerman(Utf8ToCp437(name)) == want &&
        (spelled.empty() || UpcaseNames(Encoding::Utf8, name) == wantSpelled))
      hits.push_back(name);
  }
  closedir(d);
  if (hits.empty()) return {};
  return *std::min_element(hits.begin(), hits.end());
}

// DiskPath, and where the first component that does not exist begins, in
// name (*nameRest) and in the path (*pathRest); the ends when all exist.
std::string ResolvePath(std::string_view name, DirectoryListings* listings, Encoding nameEncoding, LastComponent last,
                        std::size_t* nameRest, std::size_t* pathRest) {
  std::string path;  // resolved so far, UTF-8
  *nameRest = name.size();
  *pathRest = std::string::npos;
  std::size_t start = 0;
  if (!name.empty() && name[0] == '/') {
    path = "/";
    start = 1;
  }
  bool resolving = true;  // false once a component does not exist
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    std::size_t end = slash == std::string_view::npos ? name.size() : slash;
    std::string comp(name.substr(start, end - start));
    std::string disk = Cp437ToUtf8(comp);
    if (nameEncoding == Encoding::Utf8) {
      // A UTF-8 name is matched as its CP437 form, as the entries are.
      disk = comp;
      comp = Utf8ToCp437(comp);
    }
    if (!comp.empty() && comp != "." && comp != ".." && resolving) {
      std::string dir = path;
      if (slash == std::string_view::npos && last == LastComponent::Exact) {
        // The file's own name: only an entry of exactly that name is it.
        if (listings != nullptr) listings->Add(dir, disk);
      } else if (listings != nullptr && listings->OnlyAsSpelled(dir, comp, disk)) {
        // Listed before, and nothing of that name in another spelling:
        // the name as spelled is the answer whether it exists or not.
        listings->Add(dir, disk);
      } else if (!Exists(dir + disk)) {
        const std::string_view spelled = nameEncoding == Encoding::Utf8 ? std::string_view(disk) : std::string_view();
        std::string hit = listings != nullptr ? listings->Match(dir, comp, spelled)
                                              : MatchEntry(dir.empty() ? "." : dir, comp, spelled);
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
    if (slash == std::string_view::npos) break;
    path += '/';
    start = slash + 1;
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

bool IsExistingFileAtPath(const std::string& diskPath) {
  struct stat st {};
  return stat(diskPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace bausatz

// Paths separated by "/", the search list in PATH separated by ":".
#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>

namespace bausatz {

bool IsPathSeparator(char c) { return c == '/'; }

char PathSeparator() { return '/'; }

std::size_t LastSeparator(std::string_view path) { return path.rfind('/'); }

// The slash stays on: "a/b" gives "a/", "/b" gives "/", and "b" gives an empty view.
std::string_view DirectoryPart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  if (joined.back() != '/') joined.push_back('/');
  joined.append(name);
  return joined;
}

std::optional<std::vector<std::string>> SearchDirectories() {
  const char* env = std::getenv("PATH");
  if (env == nullptr) return std::nullopt;
  std::vector<std::string> dirs;
  std::string_view list = env;
  // The <= keeps an empty last entry: "a:" gives "a" and "", and an empty PATH gives one empty
  // string.
  for (std::size_t start = 0; start <= list.size();) {
    // After the last colon find returns npos; min makes that the list's end, so start then passes
    // it and the loop stops.
    std::size_t colon = std::min(list.find(':', start), list.size());
    dirs.emplace_back(list.substr(start, colon - start));
    start = colon + 1;
  }
  return dirs;
}

// A second slash is required: "/usr/bin" passes, "/help" does not.
bool IsAbsolutePathWord(std::string_view word) {
  return !word.empty() && word[0] == '/' && word.find('/', 1) != std::string_view::npos;
}

}  // namespace bausatz

// Paths separated by "\" (and "/", which the system takes as well), the
// search list in PATH separated by ";".
#include "platform/paths.h"

#include <algorithm>

#include "platform/win/win_text.h"

namespace bausatz {

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

char PathSeparator() { return '\\'; }

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

std::string_view DirectoryPart(std::string_view path) {
  std::size_t at = LastSeparator(path);
  return at == std::string_view::npos ? std::string_view() : path.substr(0, at + 1);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  if (!IsPathSeparator(joined.back())) joined.push_back('\\');
  joined.append(name);
  return joined;
}

std::optional<std::vector<std::string>> SearchDirectories() {
  if (!win::HasEnvironment("PATH")) return std::nullopt;
  const std::string list = win::Environment("PATH");
  std::vector<std::string> dirs;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t semicolon = std::min(list.find(';', start), list.size());
    dirs.emplace_back(list.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  return dirs;
}

// "\dir\x" and "\\server\share\x" are paths; "\X", "/AB" stay options.
bool IsAbsolutePathWord(std::string_view word) {
  return !word.empty() && IsPathSeparator(word[0]) && word.find_first_of("\\/", 1) != std::string_view::npos;
}

}  // namespace bausatz

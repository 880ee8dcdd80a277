// What the name look-ups (file_names.cpp and directory_listings.cpp, the
// same on every system) ask of their twin: a directory's entries, whether
// an entry stands at a path, and where a name's root and separators are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bausatz {

// Every entry of dir (a path ending in a separator, or "" for the working
// directory) in UTF-8, "." and ".." included; false when it cannot be read.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names);

// Whether something stands at path (a file, a folder, a link, which is not
// followed).
bool EntryExists(const std::string& path);

// Whether dir holds an entry of exactly that name (UTF-8): where the
// system itself finds names in any letters, the entry's own spelling must
// be the name.
bool ExistsAsSpelled(const std::string& dir, const std::string& name);

// The length of the part of name that is taken as it stands (its root:
// "/", or a drive or a network share where the system has them); 0 for a
// relative name.
std::size_t RootLength(std::string_view name);

// The first separator of components in name at or after from; npos for
// none.
std::size_t FindSeparator(std::string_view name, std::size_t from);

}  // namespace bausatz

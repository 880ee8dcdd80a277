// The names in a directory, as the Windows twin lists them.
#pragma once

#include <string>
#include <vector>

namespace bausatz::win {

// Every entry of dir (a path ending in a separator, or "" for the working
// directory) in UTF-8, "." and ".." included; false when it cannot be read.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names);
// Whether something stands at path (a file, a folder, a link).
bool EntryExists(const std::string& path);

}  // namespace bausatz::win

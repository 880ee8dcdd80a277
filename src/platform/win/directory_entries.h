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
// Whether dir holds an entry of exactly that name (the system finds names
// without regard to case; the entry's own spelling must be name).
bool ExistsAsSpelled(const std::string& dir, const std::string& name);
// The name of the entry the system finds for path (in any letters); "" for
// none.
std::string EntryName(const std::string& path);

}  // namespace bausatz::win

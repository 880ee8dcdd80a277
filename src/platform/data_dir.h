// The data directory: where the default definition file, definition files
// named without a directory and the macro file are kept.
#pragma once

#include <string>

namespace bausatz {

// In this order: $BAUSATZ_DIR when set; else ${XDG_CONFIG_HOME:-$HOME/.config}
// + "bausatz/" when the program lies under /usr/ or the user cannot write
// its directory; else the program's directory. Paths on disk, ending in "/".
std::string DataDirectory(const std::string& programDir);
// Creates the directory and its parents as needed (mode 0700); 0 or errno.
int MakeDirectories(const std::string& dir);

}  // namespace bausatz

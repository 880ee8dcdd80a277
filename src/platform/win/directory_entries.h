// The spelling of an entry, as the Windows twin finds it.
#pragma once

#include <string>

namespace bausatz::win {

// The name of the entry the system finds for path (in any letters); "" for
// none.
std::string EntryName(const std::string& path);

}  // namespace bausatz::win

// The placeholder expansion without shortcuts, kept as the reference
// that ExpandLine must agree with on every line.
#pragma once

#include <string>

#include "app/run.h"

namespace bausatz::testing {

// Expands the line exactly as ExpandLine does, by the plain walk (code
// page 437); true when the line was cut.
bool ReferenceExpandLine(Run& run, std::string& line);

}  // namespace bausatz::testing

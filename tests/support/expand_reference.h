// The placeholder expansion without shortcuts, kept as the reference
// that ExpandLine must agree with on every line.
#pragma once

#include "frame/run.h"

namespace bausatz::testing {

// Expands CurrentLine exactly as ExpandLine does, by the plain walk.
void ReferenceExpandLine(Run& run);

}  // namespace bausatz::testing

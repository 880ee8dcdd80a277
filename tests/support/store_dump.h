// A compact picture of the text store as the reader built it: entries,
// groups, alternatives with mode, weight and column, and their lines.
// The places where line texts lie are numbered in order of first
// appearance, so lines that share one show the same number.
#pragma once

#include <string>

#include "app/run.h"
#include "support/run_access.h"

namespace bausatz::testing {

// One line per entry, group, block and text line:
//   FILE A.TXT abbr=A desc="" mark=*
//   G1
//    B mode=* w=1 col=-   (col: number, "+" for follow-on, "-" for none)
//     L#1 "text"
std::string DumpStore(const Run& run);

}  // namespace bausatz::testing

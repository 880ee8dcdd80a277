// The scan for line ends over a buffer: the first CR, LF or 1A hex, and
// whether a "%" comes before it, sixteen bytes at a time where SSE2 is
// there.
#pragma once

namespace bausatz {

// The first CR, LF or 1A hex in [p, end), or end; percent tells whether
// a "%" lies in [p, the result).
const char* FindLineEnd(const char* p, const char* end, bool& percent);

}  // namespace bausatz

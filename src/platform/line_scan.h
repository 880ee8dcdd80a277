// The scans over a buffer of text: the first CR, LF or 1A hex, and whether
// a "%" or a byte above 7F comes before it; the first byte above 7F before
// the first 1A. Sixteen bytes at a time where the compiler offers SSE2
// (line_scan.cpp, the same on every system), byte by byte elsewhere.
#pragma once

namespace bausatz {

// The first CR, LF or 1A hex in [p, end), or end; percent tells whether a
// "%" lies in [p, the result), high whether a byte above 7F does.
const char* FindLineEnd(const char* p, const char* end, bool& percent, bool& high);

// The first byte above 7F in [p, end) that comes before any 1A hex, or
// nullptr when there is none.
const char* FindHighBeforeEndMark(const char* p, const char* end);

}  // namespace bausatz

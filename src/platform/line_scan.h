// The scans over a buffer of text: the first CR, LF or 1A hex (the one
// line-end scan of both readers), with or without whether a "%" or a byte
// above 7F comes before it; the first byte above 7F before the first 1A. Sixteen bytes at a time where the compiler
// offers SSE2, byte by byte elsewhere. The vectors are the compiler's own types and its byte-mask builtin (what the
// SSE2 intrinsics are made of), so that the scan stays inline without a system header: it runs once for every line of a
// file.
#pragma once

#include <cstring>

namespace bausatz {

namespace line_scan {
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
typedef char Bytes16 __attribute__((vector_size(16)));

inline Bytes16 Load16(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline Bytes16 Splat(char c) { return Bytes16{c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c}; }

// One bit for each byte whose top bit is set, the first byte lowest.
inline unsigned TopBits(Bytes16 v) { return static_cast<unsigned>(__builtin_ia32_pmovmskb128(v)); }

inline Bytes16 Equal(Bytes16 a, Bytes16 b) { return reinterpret_cast<Bytes16>(a == b); }
#define BAUSATZ_LINE_SCAN_SSE2 1
#endif
}  // namespace line_scan

// The first CR, LF or 1A hex in [p, end), or end; percent tells whether a
// "%" lies in [p, the result), high whether a byte above 7F does.
inline const char* FindLineEnd(const char* p, const char* end, bool& percent, bool& high) {
  percent = false;
  high = false;
#if defined(BAUSATZ_LINE_SCAN_SSE2)
  using namespace line_scan;
  const Bytes16 cr = Splat('\r');
  const Bytes16 lf = Splat('\n');
  const Bytes16 eof = Splat('\x1A');
  const Bytes16 mark = Splat('%');
  for (; end - p >= 16; p += 16) {
    const Bytes16 bytes = Load16(p);
    const unsigned endBits = TopBits(Equal(bytes, cr) | Equal(bytes, lf) | Equal(bytes, eof));
    const unsigned markBits = TopBits(Equal(bytes, mark));
    const unsigned highBits = TopBits(bytes);  // the top bit of every byte
    if (endBits != 0) {
      const unsigned below = (endBits & (0u - endBits)) - 1;  // the bytes before the first end
      if ((markBits & below) != 0) percent = true;
      if ((highBits & below) != 0) high = true;
      return p + __builtin_ctz(endBits);
    }
    if (markBits != 0) percent = true;
    if (highBits != 0) high = true;
  }
#endif
  // The rest, byte by byte: the tail of the buffer, and the whole on hosts
  // without SSE2.
  for (; p < end; ++p) {
    if (*p == '\r' || *p == '\n' || *p == '\x1A') return p;
    if (*p == '%') percent = true;
    if (static_cast<unsigned char>(*p) >= 0x80) high = true;
  }
  return end;
}

// The first CR, LF or 1A hex in [p, end), or end: the same scan for a
// reader that asks for neither mark (inlined, the compiler drops their
// tests).
inline const char* FindLineEnd(const char* p, const char* end) {
  bool percent = false, high = false;
  return FindLineEnd(p, end, percent, high);
}

// The first byte above 7F in [p, end) that comes before any 1A hex, or
// nullptr when there is none.
const char* FindHighBeforeEndMark(const char* p, const char* end);

}  // namespace bausatz

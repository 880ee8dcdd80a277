/*
 * Searches sixteen bytes at a time where SSE2 is there, then byte by byte for the tail or the
 * whole.
 */
#include "platform/line_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bausatz {

const char* FindHighBeforeEndMark(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i eof = _mm_set1_epi8('\x1A');
  for (; end - p >= 16; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(bytes) | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, eof)));
    if (bits != 0) {
      // Bit i stands for byte i, so bits 1000 binary move p by 3, to whichever came first.
      p += __builtin_ctz(bits);
      return *p == '\x1A' ? nullptr : p;
    }
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\x1A') return nullptr;
    if (static_cast<unsigned char>(*p) >= 0x80) return p;
  }
  return nullptr;
}

}  // namespace bausatz

#include "platform/line_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bausatz {

const char* FindLineEnd(const char* p, const char* end, bool& percent, bool& high) {
  percent = false;
  high = false;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i eof = _mm_set1_epi8('\x1A');
  const __m128i mark = _mm_set1_epi8('%');
  for (; end - p >= 16; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i ends =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)), _mm_cmpeq_epi8(bytes, eof));
    auto endBits = static_cast<unsigned>(_mm_movemask_epi8(ends));
    auto markBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, mark)));
    auto highBits = static_cast<unsigned>(_mm_movemask_epi8(bytes));  // the top bit of every byte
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

const char* FindHighBeforeEndMark(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i eof = _mm_set1_epi8('\x1A');
  for (; end - p >= 16; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(bytes) | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, eof)));
    if (bits != 0) {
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

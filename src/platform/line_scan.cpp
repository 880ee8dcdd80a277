#include "platform/line_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bausatz {

namespace {

// The rest, byte by byte: the tail of the buffer, and the whole on hosts
// without SSE2.
const char* FindLineEndPlain(const char* p, const char* end, bool& percent) {
  for (; p < end; ++p) {
    if (*p == '\r' || *p == '\n' || *p == '\x1A') return p;
    if (*p == '%') percent = true;
  }
  return end;
}

}  // namespace

const char* FindLineEnd(const char* p, const char* end, bool& percent) {
  percent = false;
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
    if (endBits != 0) {
      if ((markBits & ((endBits & (0u - endBits)) - 1)) != 0) percent = true;  // a "%" below the first end
      return p + __builtin_ctz(endBits);
    }
    if (markBits != 0) percent = true;
  }
#endif
  return FindLineEndPlain(p, end, percent);
}

}  // namespace bausatz

#include "platform/text.h"

#include <utf8proc.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp437.h"

namespace bausatz {

FileEncoding DecideEncoding(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) return FileEncoding::Undecided;
  while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = Utf8SequenceLength(bytes, i);
    if (n == 0) return FileEncoding::Cp437;
    i += n;
  }
  return FileEncoding::Utf8;
}

TextChar CharAt(Encoding e, std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (e == Encoding::Cp437 || b < 0x80) return {1, b};
  std::size_t n = Utf8SequenceLength(s, i);
  if (n == 0) return {1, kInvalidByte};
  return {n, DecodeUtf8(s, i, n)};
}

int CodePointWidth(char32_t cp) {
  if (cp < 0xA0 || cp == kInvalidByte) return 1;
  int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
  if (w == 0) {
    // Combining marks and format characters take no column; unassigned and
    // other unprintable code points show as one glyph.
    utf8proc_category_t cat = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
    bool zero = cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_ME || cat == UTF8PROC_CATEGORY_CF;
    return zero ? 0 : 1;
  }
  return w;
}

std::size_t CharCount(Encoding e, std::string_view s) {
  if (e == Encoding::Cp437) return s.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharAt(e, s, i).length) ++n;
  return n;
}

std::size_t CutToChars(Encoding e, std::string_view s, std::size_t chars) {
  if (e == Encoding::Cp437 || s.size() <= chars) return std::min(s.size(), chars);  // a character takes a byte or more
  std::size_t i = 0;
  for (std::size_t n = 0; n < chars && i < s.size(); ++n) i += CharAt(e, s, i).length;
  return i;
}

std::size_t CutToBytes(Encoding e, std::string_view s, std::size_t bytes) {
  if (s.size() <= bytes) return s.size();
  if (e == Encoding::Cp437) return bytes;
  std::size_t start = bytes;  // where the character that holds s[bytes] begins
  while (start > 0 && bytes - start < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return Utf8SequenceLength(s, start) > bytes - start ? start : bytes;
}

std::size_t DisplayWidth(Encoding e, std::string_view s) {
  if (e == Encoding::Cp437) return s.size();
  std::size_t w = 0;
  for (std::size_t i = 0; i < s.size();) {
    TextChar c = CharAt(e, s, i);
    w += static_cast<std::size_t>(CodePointWidth(c.cp));
    i += c.length;
  }
  return w;
}

std::size_t CutToWidth(Encoding e, std::string_view s, std::size_t columns, std::size_t* width) {
  if (e == Encoding::Cp437) {
    std::size_t n = std::min(s.size(), columns);
    if (width != nullptr) *width = n;
    return n;
  }
  std::size_t i = 0, w = 0;
  while (i < s.size()) {
    TextChar c = CharAt(e, s, i);
    auto cw = static_cast<std::size_t>(CodePointWidth(c.cp));
    if (w + cw > columns) break;
    w += cw;
    i += c.length;
  }
  if (width != nullptr) *width = w;
  return i;
}

namespace {

// The longest fold of one character: up to four code points of four bytes.
constexpr std::size_t kMaxFold = 16;

constexpr unsigned char AsciiFold(unsigned char b) {
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
}

// The fold of the character c (not ASCII) that stands at s[i] into out;
// gives its bytes. A byte that is no valid UTF-8, and a character utf8proc
// gives no fold for, stays as it is.
std::size_t FoldChar(std::string_view s, std::size_t i, TextChar c, unsigned char* out) {
  utf8proc_int32_t folded[4];
  int boundary = 0;
  utf8proc_ssize_t n = c.cp == kInvalidByte ? 0
                                            : utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c.cp), folded, 4,
                                                                      UTF8PROC_CASEFOLD, &boundary);
  if (n < 1 || n > 4) {
    std::copy_n(s.data() + i, c.length, out);
    return c.length;
  }
  std::size_t size = 0;
  for (utf8proc_ssize_t k = 0; k < n; ++k)
    size += static_cast<std::size_t>(utf8proc_encode_char(folded[k], out + size));
  return size;
}

// The folds of the characters above 7F met in one search, kept by code
// point: a text holds few different ones, and each is folded once.
class FoldCache {
 public:
  // The fold of the character at s[i] (above 7F); `length` gets its bytes
  // in s.
  std::string_view Fold(std::string_view s, std::size_t i, std::size_t& length) {
    TextChar c{};
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80)
      c = {2, (char32_t{lead} & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F)};  // the common case
    else
      c = CharAt(Encoding::Utf8, s, i);
    length = c.length;
    if (c.cp == kInvalidByte) return s.substr(i, 1);
    Entry& e = entries_[c.cp % kEntries];
    if (e.cp != c.cp) {
      e.cp = c.cp;
      e.size = static_cast<std::uint8_t>(FoldChar(s, i, c, e.fold));
    }
    return {reinterpret_cast<const char*>(e.fold), e.size};
  }

 private:
  static constexpr std::size_t kEntries = 64;
  struct Entry {
    char32_t cp = 0;  // none: no character above 7F is 0
    std::uint8_t size = 0;
    unsigned char fold[kMaxFold];
  };
  Entry entries_[kEntries];
};

// Whether the folded text from the character at s[i] on, `skip` bytes of
// its fold left out, begins with the needle; `end` gets the end of the
// last character the needle reaches.
bool FoldedMatchAt(FoldCache& cache, std::string_view s, std::size_t i, std::size_t skip, std::string_view needle,
                   std::size_t& end) {
  std::size_t matched = 0;
  while (matched < needle.size()) {
    if (i >= s.size()) return false;
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (AsciiFold(b) != static_cast<unsigned char>(needle[matched])) return false;
      ++matched;
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::string_view fold = cache.Fold(s, i, length).substr(skip);
    std::size_t take = std::min(fold.size(), needle.size() - matched);
    if (needle.compare(matched, take, fold, 0, take) != 0) return false;
    matched += take;
    skip = 0;
    i += length;
  }
  end = i;
  return true;
}

// The places of s, sixteen at a time, where the needle can begin: every
// byte above 7F (a character whose fold may hold its first byte), and the
// ASCII bytes that fold to its first byte when the next byte folds to its
// second or is above 7F. Reads seventeen bytes.
#if defined(__SSE2__)
struct CandidateScan {
  __m128i first, second;
  bool single;  // a needle of one byte: the second test falls away
  explicit CandidateScan(std::string_view needle)
      : first(_mm_set1_epi8(needle[0])),
        second(_mm_set1_epi8(needle.size() > 1 ? needle[1] : '\0')),
        single(needle.size() == 1) {}
  static __m128i Fold(__m128i bytes) {
    // A to Z (and no byte above 7F, negative here) plus 20 hex.
    __m128i upper =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
    return _mm_add_epi8(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
  }
  unsigned At(const char* p) const {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_cmpeq_epi8(Fold(bytes), first);
    if (!single) {
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      __m128i nextAbove7F = _mm_cmplt_epi8(next, _mm_setzero_si128());
      hits = _mm_and_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(Fold(next), second), nextAbove7F));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hits, bytes)));
  }
};
#endif

}  // namespace

std::string SearchFold(Encoding e, std::string_view s) {
  if (e == Encoding::Cp437) return UpcaseGerman(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(AsciiFold(b)));
      ++i;
      continue;
    }
    TextChar c = CharAt(e, s, i);
    unsigned char fold[kMaxFold];
    out.append(reinterpret_cast<const char*>(fold), FoldChar(s, i, c, fold));
    i += c.length;
  }
  return out;
}

namespace {

// The places that can begin the needle, one at a time.
class FoldedFinder {
 public:
  FoldedFinder(std::string_view s, std::string_view needle)
      : s_(s), needle_(needle), first_(static_cast<unsigned char>(needle[0])) {}

  unsigned char first() const { return first_; }
  unsigned char partner() const { return UpcaseAsciiChar(first_); }

  // Whether the needle begins in the fold of the character at i; `next`
  // gets the place behind that character.
  [[gnu::always_inline]] bool TryAt(std::size_t i, std::size_t& next) {
    const auto b = static_cast<unsigned char>(s_[i]);
    if (b < 0x80) {
      next = i + 1;
      if (AsciiFold(b) != first_) return false;
      // Most places fail at the second byte: that test before the call.
      if (needle_.size() > 1 && next < s_.size()) {
        const auto c = static_cast<unsigned char>(s_[next]);
        if (c < 0x80 && AsciiFold(c) != static_cast<unsigned char>(needle_[1])) return false;
      }
      return Found(i, 0, next);
    }
    // A character of two bytes whose fold was seen without `first`.
    std::size_t pair = PairIndex(i);
    if (pair != kNoPair && (without_[pair / 64] >> (pair % 64) & 1) != 0) {
      next = i + 2;
      return false;
    }
    return TryAbove7F(i, next, pair);
  }

  FoldedMatch match;

 private:
  static constexpr std::size_t kNoPair = ~std::size_t{0};

  // The number of a valid two-byte character at i among all of them, else
  // kNoPair.
  [[gnu::always_inline]] std::size_t PairIndex(std::size_t i) const {
    const auto lead = static_cast<unsigned char>(s_[i]);
    if (lead < 0xC2 || lead > 0xDF || i + 1 >= s_.size()) return kNoPair;
    const auto c = static_cast<unsigned char>(s_[i + 1]);
    if ((c & 0xC0) != 0x80) return kNoPair;
    return static_cast<std::size_t>(lead - 0xC2) * 64 + (c & 0x3F);
  }

  bool TryAbove7F(std::size_t i, std::size_t& next, std::size_t pair) {
    std::size_t length = 0;
    std::string_view fold = cache_.Fold(s_, i, length);
    next = i + length;
    std::size_t k = fold.find(static_cast<char>(first_));
    if (k == std::string_view::npos) {
      if (pair != kNoPair) without_[pair / 64] |= std::uint64_t{1} << (pair % 64);
      return false;
    }
    // A copy: the matching folds the characters behind, which may take
    // this one's place in the cache.
    unsigned char own[kMaxFold];
    fold = {reinterpret_cast<const char*>(own), fold.copy(reinterpret_cast<char*>(own), kMaxFold)};
    for (; k != std::string_view::npos; k = fold.find(static_cast<char>(first_), k + 1))
      if (Found(i, k, next)) return true;
    return false;
  }

  bool Found(std::size_t i, std::size_t skip, std::size_t next) {
    std::size_t end = 0;
    if (!FoldedMatchAt(cache_, s_, i, skip, needle_, end)) return false;
    match = {i, next, end};
    return true;
  }

  std::string_view s_, needle_;
  unsigned char first_;
  FoldCache cache_;
  std::uint64_t without_[30] = {};  // per two-byte character: its fold lacks `first`
};

}  // namespace

FoldedMatch FindFolded(std::string_view s, std::string_view needle, std::size_t from) {
  if (from > s.size()) return {};
  if (needle.empty()) return {from, from, from};
  FoldedFinder finder(s, needle);
  std::size_t i = from;
#if defined(__SSE2__)
  const CandidateScan scan(needle);
  while (i + 17 <= s.size()) {
    const std::size_t base = i;
    for (unsigned hits = scan.At(s.data() + base) & (~0u << (i - base)); hits != 0;) {
      std::size_t at = base + static_cast<unsigned>(__builtin_ctz(hits));
      if (finder.TryAt(at, i)) return finder.match;
      // Behind the character: a byte above 7F it holds is no place of its own.
      hits &= i - base >= 16 ? 0u : ~0u << (i - base);
    }
    i = std::max(i, base + 16);
  }
#endif
  const unsigned char first = finder.first(), partner = finder.partner();
  for (std::size_t next = i; i < s.size(); i = next) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80 && b != first && b != partner) {
      next = i + 1;
      continue;
    }
    if (finder.TryAt(i, next)) return finder.match;
  }
  return {};
}

std::string UpcaseNames(Encoding e, std::string_view s) {
  if (e == Encoding::Cp437) return UpcaseGerman(s);
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b < 0x80) {
      out[i] = static_cast<char>(UpcaseAsciiChar(b));
    } else if (b == 0xC3 && i + 1 < out.size()) {
      auto next = static_cast<unsigned char>(out[i + 1]);
      if (next == 0xA4 || next == 0xB6 || next == 0xBC) out[i + 1] = static_cast<char>(next - 0x20);  // ä ö ü
      ++i;
    }
  }
  return out;
}

bool IsWordChar(Encoding e, const TextChar& c) {
  if (c.cp < 0x80) {
    char b = static_cast<char>(c.cp);
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '+' || b == '-' ||
           b == '_';
  }
  if (e == Encoding::Cp437 || c.cp == kInvalidByte) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c.cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND: return true;
    default: return false;
  }
}

std::string ConvertText(std::string_view s, Encoding from, Encoding to, std::size_t* replaced) {
  if (from == to) return std::string(s);
  if (from == Encoding::Cp437) return Cp437ToUtf8(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    TextChar c = CharAt(Encoding::Utf8, s, i);
    if (c.cp == kInvalidByte) {
      out.push_back(s[i]);
    } else {
      int code = UnicodeToCp437(c.cp);
      if (code < 0) {
        code = '?';
        if (replaced != nullptr) ++*replaced;
      }
      out.push_back(static_cast<char>(code));
    }
    i += c.length;
  }
  return out;
}

}  // namespace bausatz

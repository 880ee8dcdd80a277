/*
 * Translates between code page 437 and Unicode, and searches code page 437 text for an upper-cased
 * needle. Both directions rest on the same glyph tables: a byte indexes them directly, while a
 * code point is looked for by decoding one entry after another, so the way back costs more. The
 * search folds case through two 256-byte tables computed at compile time from UpcaseGermanChar. It
 * first finds places where the needle's first byte stands in either case, sixteen at a time with
 * SSE2, and compares the remaining bytes only there.
 */
#include "platform/cp437.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/utf8.h"

namespace bausatz {
namespace {

// Glyphs of the control range and of the upper half; 20..7E are ASCII.
constexpr std::array<const char*, 32> kLow = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                              "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                              "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

// Indexed by byte minus 80 hex, so the order is the code page itself: "ä" stands at index 4 and is
// byte 84 hex.
constexpr std::array<const char*, 128> kHigh = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ",     "Æ", "ô", "ö", "ò",
    "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",     "¿", "⌐", "¬", "½",
    "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜",     "╛", "┐", "└", "┴",
    "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙",     "╘", "╒", "╓", "╫",
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀", "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ",     "Ω", "δ", "∞", "φ",
    "ε", "∩", "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0"};

// Only 95 of the 96 entries are filled, 20 to 7E hex; the last stays NUL and is not reached, since
// Cp437Glyph answers 7F before it looks here.
constexpr std::array<char, 96> MakeAscii() {
  std::array<char, 96> a{};
  for (int i = 0; i < 95; ++i) a[i] = static_cast<char>(0x20 + i);
  return a;
}
constexpr std::array<char, 96> kAscii = MakeAscii();

// The code point of a glyph of the tables (each one valid UTF-8).
char32_t DecodeOne(std::string_view glyph) { return DecodeUtf8(glyph, 0, Utf8SequenceLength(glyph, 0)); }

}  // namespace

std::string_view Cp437Glyph(unsigned char c) {
  if (c < 0x20) return kLow[c];
  if (c == 0x7F) return "⌂";
  // The view needs a byte that outlives the call, so it points into the static table and not at
  // the parameter c.
  if (c < 0x80) return {&kAscii[c - 0x20], 1};
  return kHigh[c - 0x80];
}

char32_t Cp437CodePoint(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return c;
  return DecodeOne(Cp437Glyph(c));
}

std::string Cp437ToUtf8Glyphs(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out.append(Cp437Glyph(static_cast<unsigned char>(c)));
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out.push_back(c);
    else
      out.append(Cp437Glyph(b));
  }
  return out;
}

int UnicodeToCp437(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // Index 0 is left out because its glyph is a blank, which has returned as 20 hex above. A match
  // here gives a control byte: U+263A becomes 1.
  for (int i = 1; i < 32; ++i)
    if (DecodeOne(kLow[i]) == cp) return i;
  if (cp == 0x2302) return 0x7F;  // ⌂
  for (int i = 0; i < 128; ++i)
    if (DecodeOne(kHigh[i]) == cp) return 0x80 + i;
  return -1;
}

std::string Utf8ToCp437(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = Utf8SequenceLength(utf8, i);
    if (n == 0) {
      // One byte is copied and stepped over, so the loop moves on even when no sequence starts
      // here.
      out.push_back(utf8[i++]);
      continue;
    }
    int code = UnicodeToCp437(DecodeUtf8(utf8, i, n));
    // Zero is a valid code (NUL maps to itself); only -1 means that there is none.
    if (code >= 0)
      out.push_back(static_cast<char>(code));
    else if (missing != 0)
      out.push_back(missing);
    i += n;
  }
  return out;
}

}  // namespace bausatz

namespace bausatz {

std::string UpcaseGerman(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpcaseGermanChar(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace bausatz

namespace bausatz {
namespace {

constexpr std::array<unsigned char, 256> MakeUpcaseTable() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = UpcaseGermanChar(static_cast<unsigned char>(c));
  return t;
}
constexpr std::array<unsigned char, 256> kUpcase = MakeUpcaseTable();

// For each byte the lower-case byte that upper-cases to it, or the byte itself.
constexpr std::array<unsigned char, 256> MakePartnerTable() {
  // Starts as the identity, then each upper-case byte gets its lower-case one: 'A' gives 'a', 8E
  // hex gives 84 hex, '1' stays '1'. No two lower-case bytes share an upper-case one, so nothing
  // is overwritten.
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 0; c < 256; ++c)
    if (kUpcase[c] != c) t[kUpcase[c]] = static_cast<unsigned char>(c);
  return t;
}
constexpr std::array<unsigned char, 256> kPartner = MakePartnerTable();

// Starts at 1 because the caller has matched the first byte; needle.size() bytes must be readable
// from `at`.
bool MatchesAt(const unsigned char* at, std::string_view needle) {
  for (std::size_t k = 1; k < needle.size(); ++k)
    if (kUpcase[at[k]] != static_cast<unsigned char>(needle[k])) return false;
  return true;
}

}  // namespace

std::size_t FindUpcased(std::string_view text, std::string_view needle, std::size_t from) {
  constexpr std::size_t npos = std::string_view::npos;
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (from > text.size() || text.size() - from < needle.size()) return npos;
  if (needle.empty()) return from;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t last = text.size() - needle.size();  // the last place a match can begin
  const auto first = static_cast<unsigned char>(needle[0]);
  if (kUpcase[first] != first) return npos;  // no upper-cased text holds a lower-case letter
  const unsigned char partner = kPartner[first];
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen places at a time: where the first byte, in either case, stands.
  const __m128i a = _mm_set1_epi8(static_cast<char>(first));
  const __m128i b = _mm_set1_epi8(static_cast<char>(partner));
  // Bit k of the result stands for place at + k. Sixteen bytes are read, so at + 16 must not pass
  // the end of the text; both callers stay within last + 1, which is at most its size.
  auto places = [&](std::size_t at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b))));
  };
  // Clearing the lowest set bit each time visits the places in ascending order, so the first match
  // is the one returned.
  for (; i + 16 <= last + 1; i += 16)
    for (unsigned hits = places(i); hits != 0; hits &= hits - 1) {
      std::size_t at = i + static_cast<unsigned>(__builtin_ctz(hits));
      if (MatchesAt(p + at, needle)) return at;
    }
  if (i <= last && last + 1 >= 16) {
    // The rest as the last sixteen places, those already seen masked off.
    const std::size_t base = last + 1 - 16;
    // With last = 20 and from = 0 the loop above stops at i = 16; base is 5, and the low 11 bits
    // are cleared to leave places 16 to 20. Since i is past base by 1 to 15 here, the shift stays
    // in range, and places before `from` are masked off too.
    for (unsigned hits = places(base) & ~((1u << (i - base)) - 1); hits != 0; hits &= hits - 1) {
      std::size_t at = base + static_cast<unsigned>(__builtin_ctz(hits));
      if (MatchesAt(p + at, needle)) return at;
    }
    return npos;
  }
#endif
  // With SSE2 this finds something only when the text has fewer than sixteen possible places;
  // without it, it is the whole search.
  for (; i <= last; ++i)
    if (kUpcase[p[i]] == first && MatchesAt(p + i, needle)) return i;
  return npos;
}

bool ContainsUpcased(std::string_view text, std::string_view needle) {
  // An empty needle counts as contained, even in an empty text, since the search then returns its
  // start, 0.
  return FindUpcased(text, needle) != std::string_view::npos;
}

}  // namespace bausatz

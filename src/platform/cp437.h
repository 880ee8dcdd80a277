// Code page 437: glyphs in UTF-8, and the way back from UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bausatz {

// The UTF-8 glyph of a code page 437 byte (NUL shows as a blank). No
// glyph is a terminal control.
std::string_view Cp437Glyph(unsigned char c);
// The same glyph as a code point.
char32_t Cp437CodePoint(unsigned char c);

// Whether a character would steer a terminal if it went out as it is: the
// C0 controls, DEL and the C1 controls U+0080..U+009F (CSI, U+009B, among
// them). The console never sends one; a character of a UTF-8 run for which
// this holds goes out as a replacement glyph.
constexpr bool IsTerminalControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Every byte as its glyph, the control range included.
std::string Cp437ToUtf8Glyphs(std::string_view cp437);

// Bytes below 80 hex unchanged, the upper half as glyphs: used for file names.
std::string Cp437ToUtf8(std::string_view cp437);

// The code page 437 byte of a Unicode code point; -1 when it has none.
// Code points below 80 hex map to themselves.
int UnicodeToCp437(char32_t cp);

// UTF-8 to code page 437. Characters without a code are replaced by
// `missing`, or dropped when it is 0. Invalid bytes are kept as they are.
std::string Utf8ToCp437(std::string_view utf8, char missing = '?');

}  // namespace bausatz

namespace bausatz {

// Code page 437 has two rules for upper case. Tokens and keys take the
// first: a to z upper-cased, every other byte (the upper half included)
// as it is.
constexpr unsigned char UpcaseAsciiChar(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}
constexpr char UpcaseAsciiChar(char c) { return static_cast<char>(UpcaseAsciiChar(static_cast<unsigned char>(c))); }
inline std::string UpcaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpcaseAsciiChar(c);
  return out;
}

// Names and the keyword take the second: a to z and the umlauts ä ö ü
// (84, 94, 81 hex) to Ä Ö Ü (8E, 99, 9A hex); every other byte, ß
// included, stays.
constexpr unsigned char UpcaseGermanChar(unsigned char c) {
  switch (c) {
    case 0x84: return 0x8E;
    case 0x94: return 0x99;
    case 0x81: return 0x9A;
    default: return UpcaseAsciiChar(c);
  }
}
std::string UpcaseGerman(std::string_view text);
// Whether text, upper-cased by UpcaseGerman, holds the needle (upper-cased
// already); through a table, without a copy of the text.
bool ContainsUpcased(std::string_view text, std::string_view needle);
// The first place from `from` on where it does; npos for none.
std::size_t FindUpcased(std::string_view text, std::string_view needle, std::size_t from = 0);

}  // namespace bausatz

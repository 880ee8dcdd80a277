// Whether the bytes above 7F of a file read as code page 437 look like
// German text in Latin-1 or Windows-1252 instead.
#include "platform/text.h"

namespace bausatz {
namespace {

// Ä Ö Ü ä ö ü ß in Latin-1 and Windows-1252.
bool IsLatin1Umlaut(unsigned char c) {
  return c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xE4 || c == 0xF6 || c == 0xFC || c == 0xDF;
}

// ü ä ö Ä Ö Ü ß in code page 437: a file that holds one is CP437 text.
bool IsCp437Umlaut(unsigned char c) {
  return c == 0x81 || c == 0x84 || c == 0x94 || c == 0x8E || c == 0x99 || c == 0x9A || c == 0xE1;
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::size_t FindLatin1Word(std::string_view bytes) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) continue;
    if (IsCp437Umlaut(c)) return std::string_view::npos;
    // A run of Latin-1 umlauts with an ASCII letter on each side: CP437's
    // box characters (C4 ─, DC ▄, DF ▀) stand in lines, not inside words.
    std::size_t end = i;
    while (end < bytes.size() && IsLatin1Umlaut(static_cast<unsigned char>(bytes[end]))) ++end;
    if (found == std::string_view::npos && end > i && i > 0 && end < bytes.size() &&
        IsAsciiLetter(static_cast<unsigned char>(bytes[i - 1])) &&
        IsAsciiLetter(static_cast<unsigned char>(bytes[end])))
      found = i;
    if (end > i) i = end - 1;
  }
  return found;
}

}  // namespace bausatz

// The one UTF-8 decoder: every conversion, count and decision on bytes
// that may be UTF-8 asks it. Only the strict forms are sequences: no
// overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bausatz {

// The length of the valid UTF-8 sequence at s[i]; 0 when the bytes there
// are not one. Inline: every count and cut of UTF-8 text calls it.
inline std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char lead = b(0);
  if (lead < 0x80) return 1;
  std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((b(k) & 0xC0) != 0x80) return 0;
  // The second byte's range rules out overlong forms, surrogates and code
  // points above U+10FFFF.
  if (lead == 0xE0 && b(1) < 0xA0) return 0;
  if (lead == 0xED && b(1) > 0x9F) return 0;
  if (lead == 0xF0 && b(1) < 0x90) return 0;
  if (lead == 0xF4 && b(1) > 0x8F) return 0;
  return n;
}

// The code point of the valid sequence of `length` bytes at s[i].
inline char32_t DecodeUtf8(std::string_view s, std::size_t i, std::size_t length) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (length == 1) return b(0);
  char32_t cp = b(0) & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (b(k) & 0x3F);
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp);

}  // namespace bausatz

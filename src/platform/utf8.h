// The one UTF-8 decoder: every conversion, count and decision on bytes
// that may be UTF-8 asks it. Only the strict forms are sequences: no
// overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bausatz {

// The length of the valid UTF-8 sequence at s[i]; 0 when the bytes there
// are not one.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);
// The code point of the valid sequence of `length` bytes at s[i].
char32_t DecodeUtf8(std::string_view s, std::size_t i, std::size_t length);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace bausatz

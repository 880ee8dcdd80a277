#include "platform/text.h"

#include <utf8proc.h>

#include "platform/cp437.h"

namespace bausatz {

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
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

char32_t DecodeUtf8(std::string_view s, std::size_t i, std::size_t length) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (length == 1) return b(0);
  char32_t cp = b(0) & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (b(k) & 0x3F);
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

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

std::string SearchFold(Encoding e, std::string_view s) {
  if (e == Encoding::Cp437) return UpcaseGerman(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    TextChar c = CharAt(e, s, i);
    if (c.cp < 0x80) {
      auto b = static_cast<char>(c.cp);
      out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b);
    } else if (c.cp == kInvalidByte) {
      out.push_back(s[i]);
    } else {
      utf8proc_int32_t folded[4];
      int boundary = 0;
      utf8proc_ssize_t n =
          utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c.cp), folded, 4, UTF8PROC_CASEFOLD, &boundary);
      if (n < 1 || n > 4)
        out.append(s.substr(i, c.length));
      else
        for (utf8proc_ssize_t k = 0; k < n; ++k) AppendUtf8(out, static_cast<char32_t>(folded[k]));
    }
    i += c.length;
  }
  return out;
}

std::string UpcaseNames(Encoding e, std::string_view s) {
  if (e == Encoding::Cp437) return UpcaseGerman(s);
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 32);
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

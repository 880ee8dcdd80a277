// Length-counted strings of a fixed capacity in characters. Assigning or
// appending beyond the capacity cuts the text. A string counts in its
// encoding: in code page 437 a byte is a character, in UTF-8 a character
// takes up to four bytes and a cut never splits one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace bausatz {

template <std::size_t Cap>
class FixedString {
  static_assert(Cap <= 255);

 public:
  static constexpr std::size_t kCapacity = Cap;  // characters
  static constexpr std::size_t kBytes = Cap * 4;

  FixedString() = default;
  explicit FixedString(Encoding e) : encoding_(e) {}
  FixedString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  FixedString(std::string_view text, Encoding e) : encoding_(e) { Assign(text); }

  Encoding encoding() const { return encoding_; }
  // Counts in `e` from now on; the text stays as it is.
  void SetEncoding(Encoding e) { encoding_ = e; }

  FixedString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  void Assign(std::string_view text) {
    len_ = static_cast<std::uint16_t>(CutToChars(encoding_, text, Cap));
    std::memmove(bytes_.data(), text.data(), len_);
  }
  void Append(std::string_view text) {
    std::size_t room = Cap - Chars();
    std::size_t n = CutToChars(encoding_, text, room);
    std::memmove(bytes_.data() + len_, text.data(), n);
    len_ = static_cast<std::uint16_t>(len_ + n);
  }
  void Append(char c) {
    if (Chars() < Cap) bytes_[len_++] = c;
  }
  // Inserts at the 0-based position; what is pushed past the capacity is cut.
  void Insert(std::size_t pos, std::string_view text) {
    std::string joined(view().substr(0, pos));
    joined.append(text);
    joined.append(view().substr(pos));
    Assign(joined);
  }
  void Erase(std::size_t pos, std::size_t count) {
    if (pos >= len_) return;
    count = std::min(count, len_ - pos);
    std::memmove(bytes_.data() + pos, bytes_.data() + pos + count, len_ - pos - count);
    len_ = static_cast<std::uint16_t>(len_ - count);
  }
  void Truncate(std::size_t n) {
    if (n < len_) len_ = static_cast<std::uint16_t>(n);
  }
  void Clear() { len_ = 0; }

  std::size_t size() const { return len_; }  // bytes
  std::size_t Chars() const { return CharCount(encoding_, view()); }
  bool empty() const { return len_ == 0; }
  char operator[](std::size_t i) const { return bytes_[i]; }
  char& operator[](std::size_t i) { return bytes_[i]; }
  unsigned char At(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }
  std::string_view view() const { return {bytes_.data(), len_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  friend bool operator==(const FixedString& a, std::string_view b) { return a.view() == b; }

 private:
  std::uint16_t len_ = 0;
  Encoding encoding_ = Encoding::Cp437;
  std::array<char, kBytes> bytes_{};
};

using Str79 = FixedString<79>;
using Str126 = FixedString<126>;
using Str128 = FixedString<128>;
using Str255 = FixedString<255>;

}  // namespace bausatz

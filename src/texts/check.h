// The check value of a stored text, shared by the program and the tool
// that prepares the texts: 16 bits, each byte shifted left by its
// 1-based position mod 8 and folded in by exclusive-or.
#pragma once

#include <cstdint>
#include <string_view>

namespace bausatz {

inline std::uint16_t TextCheck(std::string_view plain) {
  std::uint16_t check = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    unsigned b = static_cast<unsigned char>(plain[i]);
    check = static_cast<std::uint16_t>(check ^ (b << ((i + 1) % 8)));
  }
  return check;
}

}  // namespace bausatz

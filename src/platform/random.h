// The 32-bit linear congruential generator shared by the block choice and
// the decoding of stored texts.
#pragma once

#include <cstdint>

namespace bausatz {

struct RandomGenerator {
  std::uint32_t seed = 0;

  // Advances the seed, then yields a value from 0 to n - 1 (0 for n = 0).
  std::uint32_t Draw(std::uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * n) >> 32);
  }
};

}  // namespace bausatz

// The 32-bit linear congruential generator shared by the block choice and
// the decoding of stored texts.
#pragma once

#include <cstdint>

namespace bausatz {

struct RandomGenerator {
  std::uint32_t seed = 0;

  // Advances the seed, then yields a value from 0 to n - 1 (0 for n = 0).
  std::uint32_t Draw(std::uint32_t n) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Step()) * n) >> 32);
  }

  // One step of the generator; the new seed.
  std::uint32_t Step() {
    seed = seed * 134775813u + 1u;
    return seed;
  }

  // A value from 0 to n - 1 for any 64-bit n. Below 2^32 it is Draw(n),
  // one step. From 2^32 on it takes two steps: the seed after the first
  // is the high half and the seed after the second the low half of a
  // 64-bit x, and the value is (x * n) >> 64.
  std::uint64_t Draw64(std::uint64_t n) {
    if (n <= 0xFFFFFFFFu) return Draw(static_cast<std::uint32_t>(n));
    std::uint64_t high = Step();
    std::uint64_t x = (high << 32) | Step();
    return HighProduct(x, n);
  }

  // The high 64 bits of the 128-bit product a * b.
  static std::uint64_t HighProduct(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const std::uint64_t low = aLow * bLow;
    const std::uint64_t middle1 = aHigh * bLow + (low >> 32);
    const std::uint64_t middle2 = aLow * bHigh + (middle1 & 0xFFFFFFFFu);
    return aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32);
  }
};

}  // namespace bausatz

// The checksum of the program file's trailer, fed in pieces, for the
// twins' VerifyProgramFile: FNV-1a over 64-bit words in four interleaved
// lanes, so that the multiplications need not wait for each other; the
// lanes are folded into one, then the bytes of the tail follow.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace bausatz {

class ProgramChecksumSum {
 public:
  static constexpr std::size_t kLanes = 4;
  static constexpr std::size_t kStride = kLanes * 8;  // bytes the lanes take in one step

  // Any number of bytes; all but the last call take a multiple of kStride.
  void Add(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + kStride <= n; i += kStride)
      for (std::size_t l = 0; l < kLanes; ++l) {
        std::uint64_t word;
        std::memcpy(&word, p + i + 8 * l, 8);
        lanes_[l] = (lanes_[l] ^ word) * kPrime;
      }
    tail_.assign(p + i, n - i);
  }
  std::uint64_t Value() const {
    std::uint64_t h = kBasis;
    for (std::uint64_t lane : lanes_) h = (h ^ lane) * kPrime;
    for (char c : tail_) h = (h ^ static_cast<unsigned char>(c)) * kPrime;
    return h;
  }

 private:
  static constexpr std::uint64_t kPrime = 1099511628211ull;
  static constexpr std::uint64_t kBasis = 14695981039346656037ull;
  std::array<std::uint64_t, kLanes> lanes_{kBasis, kBasis ^ 1, kBasis ^ 2, kBasis ^ 3};
  std::string tail_;
};

// The trailer that holds checksum.
std::string TrailerFor(std::uint64_t checksum);

}  // namespace bausatz

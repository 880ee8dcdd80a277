#include "platform/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bausatz {
namespace {

// FNV-1a over 64-bit words in four interleaved lanes, so that the
// multiplications need not wait for each other; the lanes are folded into
// one, then the bytes of the tail follow.
constexpr std::uint64_t kPrime = 1099511628211ull;
constexpr std::uint64_t kBasis = 14695981039346656037ull;
constexpr std::size_t kLanes = 4;
constexpr std::size_t kStride = kLanes * 8;  // bytes the lanes take in one step

class Checksum {
 public:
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
  std::array<std::uint64_t, kLanes> lanes_{kBasis, kBasis ^ 1, kBasis ^ 2, kBasis ^ 3};
  std::string tail_;
};

std::string TrailerFor(std::uint64_t checksum) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(checksum));
  return std::string(kTrailerMarker) + hex;
}

}  // namespace

std::uint64_t ProgramChecksum(std::string_view bytes) {
  Checksum sum;
  sum.Add(bytes.data(), bytes.size());
  return sum.Value();
}

std::string MakeTrailer(std::string_view bytes) { return TrailerFor(ProgramChecksum(bytes)); }

bool HasValidTrailer(std::string_view bytes) {
  if (bytes.size() < kTrailerSize) return false;
  std::string_view body = bytes.substr(0, bytes.size() - kTrailerSize);
  return bytes.substr(body.size()) == MakeTrailer(body);
}

bool VerifyProgramFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The file streams through one small buffer: the program file is large
  // next to what a short run does, and it is read at every start.
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  static_assert(kChunk % kStride == 0);
  std::unique_ptr<char[]> buffer(new char[kChunk + kTrailerSize]);
  Checksum sum;
  std::size_t held = 0;  // bytes in the buffer not yet summed
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, buffer.get() + held, kChunk + kTrailerSize - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    held += static_cast<std::size_t>(n);
    // Whatever may still be the trailer stays behind.
    if (held == kChunk + kTrailerSize) {
      sum.Add(buffer.get(), kChunk);
      std::memmove(buffer.get(), buffer.get() + kChunk, kTrailerSize);
      held = kTrailerSize;
    }
  }
  close(fd);
  if (!ok || held < kTrailerSize) return false;
  sum.Add(buffer.get(), held - kTrailerSize);
  return std::string_view(buffer.get() + held - kTrailerSize, kTrailerSize) == TrailerFor(sum.Value());
}

std::string OwnProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace bausatz

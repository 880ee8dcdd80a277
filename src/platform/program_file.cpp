#include "platform/program_file.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bausatz {

std::uint64_t ProgramChecksum(std::string_view bytes) {
  // FNV-1a over 64-bit words, then over the bytes of the tail.
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t h = 14695981039346656037ull;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    h = (h ^ word) * kPrime;
  }
  for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * kPrime;
  return h;
}

std::string MakeTrailer(std::string_view bytes) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(ProgramChecksum(bytes)));
  return std::string(kTrailerMarker) + hex;
}

bool HasValidTrailer(std::string_view bytes) {
  if (bytes.size() < kTrailerSize) return false;
  std::string_view body = bytes.substr(0, bytes.size() - kTrailerSize);
  return bytes.substr(body.size()) == MakeTrailer(body);
}

bool VerifyProgramFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  return HasValidTrailer(bytes);
}

std::string OwnProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace bausatz

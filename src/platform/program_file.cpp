#include "platform/program_file.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace bausatz {

std::uint64_t ProgramChecksum(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return HasValidTrailer(bytes);
}

std::string OwnProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace bausatz

// The check trailer's checksum and its text, the same on every system.
#include "platform/program_checksum.h"

#include <cstdio>

#include "platform/program_file.h"

namespace bausatz {

// Padded with zeros to 16 digits, so the trailer has a fixed length of 14 + 16 bytes: 0xAB becomes
// fourteen zeros and "ab".
std::string TrailerFor(std::uint64_t checksum) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(checksum));
  return std::string(kTrailerMarker) + hex;
}

std::uint64_t ProgramChecksum(std::string_view bytes) {
  ProgramChecksumSum sum;
  sum.Add(bytes.data(), bytes.size());
  return sum.Value();
}

std::string MakeTrailer(std::string_view bytes) { return TrailerFor(ProgramChecksum(bytes)); }

bool HasValidTrailer(std::string_view bytes) {
  // Keeps the subtraction below from wrapping around. Exactly kTrailerSize bytes leave an empty
  // body, which is summed like any other.
  if (bytes.size() < kTrailerSize) return false;
  std::string_view body = bytes.substr(0, bytes.size() - kTrailerSize);
  return bytes.substr(body.size()) == MakeTrailer(body);
}

}  // namespace bausatz

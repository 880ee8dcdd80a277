// The check trailer at the end of the program file: a marker and a
// checksum of every byte before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bausatz {

constexpr std::string_view kTrailerMarker = "BAUSATZ-CHECK:";
constexpr std::size_t kTrailerSize = 14 + 16;  // marker and 16 hex digits

std::uint64_t ProgramChecksum(std::string_view bytes);
std::string MakeTrailer(std::string_view bytes);
// Whether the bytes end in a trailer that matches them.
bool HasValidTrailer(std::string_view bytes);
// Reads the file and checks its trailer.
bool VerifyProgramFile(const std::string& path);
// The program's own path (/proc/self/exe).
std::string OwnProgramPath();

}  // namespace bausatz

// Helpers of the block choice shared by its fixed groups and the browse
// screen.
#pragma once

#include <cstdint>

#include "output/output.h"

namespace bausatz {

constexpr unsigned char kGlyphTriangle = 0x11;
constexpr unsigned char kGlyphUp = 0x18;
constexpr unsigned char kGlyphDown = 0x19;
constexpr unsigned char kGlyphRight = 0x1A;
constexpr unsigned char kGlyphLeft = 0x1B;

// The ring of the alternatives of the group being chosen: the blocks from
// the file's currentGroup up to groupEnd, the last followed by the first.
inline std::uint64_t Next(const OutputParts& run, std::uint64_t b) {
  return b + 1 == run.output.groupEnd ? run.output.currentFile->currentGroup : b + 1;
}
inline std::uint64_t Previous(const OutputParts& run, std::uint64_t b) {
  return b == run.output.currentFile->currentGroup ? run.output.groupEnd - 1 : b - 1;
}

// The column from which a shown block is erased: the group's while the
// file asks, else the row's start.
std::uint8_t EraseColumn(const OutputParts& run);
// A group's column as EraseLinesUp takes it: 0 for none, and a column
// beyond the screen as 79, from which nothing is cleared.
std::uint8_t ScreenEraseColumn(std::uint64_t groupColumn);

// The browse screen over the ring of the group at the file's currentGroup.
void BrowseLoop(const OutputParts& run, OutputFileEntry& entry);

}  // namespace bausatz

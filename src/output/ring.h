// Helpers of the block choice shared by its fixed groups and the browse
// screen.
#pragma once

#include <cstdint>

#include "frame/run.h"

namespace bausatz {

constexpr unsigned char kGlyphTriangle = 0x11;
constexpr unsigned char kGlyphUp = 0x18;
constexpr unsigned char kGlyphDown = 0x19;
constexpr unsigned char kGlyphRight = 0x1A;
constexpr unsigned char kGlyphLeft = 0x1B;

// The ring of a group's alternatives, built in the link fields: forward
// through nextAlternative, backward through nextGroup.
inline TextBlock* Next(TextBlock* b) { return b->nextAlternative; }
inline TextBlock* Previous(TextBlock* b) { return b->nextGroup; }

// The column from which a shown block is erased: the group's while the
// file asks, else the row's start.
std::uint8_t EraseColumn(const Run& run);
// A group's column as EraseLinesUp takes it: 0 for none, and a column
// beyond the screen as 79, from which nothing is cleared.
std::uint8_t ScreenEraseColumn(std::uint64_t groupColumn);

// The browse screen over the ring of the group at the file's currentGroup.
void BrowseLoop(Run& run, OutputFileEntry& entry);

}  // namespace bausatz

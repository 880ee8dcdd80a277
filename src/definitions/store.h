// The text store: output-file entries, their groups of blocks and the
// blocks' lines, all in the arena, linked by pointers that own nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/arena.h"

namespace bausatz {

struct Run;

constexpr std::uint16_t NoWeight = 0xFFFF;
constexpr std::uint8_t NoColumn = 255;
constexpr std::uint8_t FollowOnColumn = 254;

// A length byte and the characters, in a block of exactly that size. A
// UTF-8 line of 255 bytes or more (up to 255 characters of four bytes)
// has the length byte FF and the length in the two bytes behind it.
struct HeapString {
  static constexpr std::uint8_t kLongForm = 0xFF;
  std::uint8_t length;
  std::string_view view() const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(this);
    if (length != kLongForm) return {reinterpret_cast<const char*>(bytes + 1), length};
    return {reinterpret_cast<const char*>(bytes + 3), static_cast<std::size_t>(bytes[1] | bytes[2] << 8)};
  }
};

struct TextLine {
  TextLine* next = nullptr;
  HeapString* text = nullptr;
};

struct TextBlock {
  std::uint16_t weight = 1;
  std::uint8_t column = NoColumn;
  char mode = ' ';
  TextLine* lines = nullptr;
  TextBlock* nextAlternative = nullptr;
  TextBlock* nextGroup = nullptr;
};

struct OutputFileEntry {
  OutputFileEntry* next = nullptr;
  HeapString* name = nullptr;          // upper-cased
  HeapString* abbreviation = nullptr;  // upper-cased, may be empty
  HeapString* description = nullptr;
  TextBlock* firstGroup = nullptr;
  TextBlock* currentGroup = nullptr;
  TextBlock* currentAlternative = nullptr;
  TextLine* lastLine = nullptr;
  std::uint8_t alternativesOpen = 0;
  std::uint8_t selected = 0;
  std::uint16_t weightOverride = NoWeight;
  std::uint8_t columnOverride = NoColumn;
  char modeOverride = ' ';
  char interactiveMark = ' ';
  HeapString* typedName = nullptr;  // the name as the header line types it: the file on disk
};

struct StoreState {
  explicit StoreState(std::uint64_t budget) : arena(budget) {}
  Arena arena;
  OutputFileEntry* OutputFileList = nullptr;
  HeapString* LastStoredText = nullptr;  // null until the first line is stored
};

void NewHeapString(Run& run, HeapString*& destination, std::string_view text);
void NewOutputFileEntry(Run& run, OutputFileEntry*& link);
void NewTextBlock(Run& run, TextBlock*& link);
void NewTextLine(Run& run, TextLine*& link);
void AppendLine(Run& run, TextLine*& head, TextLine*& tail, std::string_view text);
void AppendBlock(Run& run, TextBlock*& head, TextBlock*& tail, bool viaGroup);

inline std::string_view View(const HeapString* s) { return s ? s->view() : std::string_view(); }

}  // namespace bausatz

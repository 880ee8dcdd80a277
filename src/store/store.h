// The text store. The definition file lies in one buffer, read once; the
// store keeps compact records that refer into it: for every output file an
// array of blocks and an array of line references. Lines that expansion
// changed and lines the user types are kept in text chunks of the arena;
// names and the macro list are heap strings. Everything lives in the arena
// and is never freed one by one.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/arena.h"

namespace bausatz {

constexpr std::uint16_t NoWeight = 0xFFFF;
constexpr std::uint8_t NoColumn = 255;
constexpr std::uint8_t FollowOnColumn = 254;
constexpr std::uint64_t NoBlock = ~std::uint64_t{0};

// The bytes a line of a file the run reads keeps, and what a heap string
// or a stored text holds at most: the long form of a heap string's length.
// The rest of a longer line is cut, and said.
constexpr std::size_t kLineBytes = 65535;

// A length byte and the characters, in a block of exactly that size. A
// text of 255 bytes or more has the length byte FF and the length (up to
// kLineBytes) in the two bytes behind it.
struct HeapString {
  static constexpr std::uint8_t kLongForm = 0xFF;
  std::uint8_t length;
  std::string_view view() const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(this);
    if (length != kLongForm) return {reinterpret_cast<const char*>(bytes + 1), length};
    return {reinterpret_cast<const char*>(bytes + 3), static_cast<std::size_t>(bytes[1] | bytes[2] << 8)};
  }
};

// A list of heap strings: the macro list.
struct TextLine {
  TextLine* next = nullptr;
  HeapString* text = nullptr;
};

// Where a stored line's text lies, in eight bytes: a 38-bit address and a
// 16-bit length (a line of the definition file keeps up to 65,535 bytes).
// Addresses below kHeapTextBase are offsets into the definition file's
// buffer; from it on they name a place in the text chunks.
class LineRef {
 public:
  static constexpr std::uint64_t kHeapTextBase = std::uint64_t{1} << 37;
  static constexpr std::uint64_t kAddressLimit = std::uint64_t{1} << 38;
  static constexpr std::size_t kLengthLimit = std::size_t{1} << 16;

  LineRef() = default;
  LineRef(std::uint64_t address, std::size_t length) : bits_(address << 16 | (length & (kLengthLimit - 1))) {}
  std::uint64_t address() const { return bits_ >> 16; }
  std::size_t length() const { return bits_ & (kLengthLimit - 1); }
  bool operator==(const LineRef& o) const { return bits_ == o.bits_; }

 private:
  std::uint64_t bits_ = 0;
};
static_assert(sizeof(LineRef) == 8);

// One block in eight bytes: the index of its first line in its file's line
// array (37 bits), whether it begins a group, its mode, column and weight.
// Its lines run to the next block's first line (the last block's to the
// lines read), unless the user replaced them (OwnText).
class TextBlock {
 public:
  static constexpr std::uint64_t kLineLimit = std::uint64_t{1} << 37;

  TextBlock() = default;
  TextBlock(std::uint64_t firstLine, bool startsGroup)
      : bits_(firstLine << 27 | std::uint64_t{startsGroup} << 26 | std::uint64_t{NoColumn} << 16 | 1) {}
  std::uint64_t firstLine() const { return bits_ >> 27; }
  bool startsGroup() const { return (bits_ >> 26) & 1; }
  char mode() const { return " *# "[(bits_ >> 24) & 3]; }
  std::uint8_t column() const { return static_cast<std::uint8_t>(bits_ >> 16); }
  std::uint16_t weight() const { return static_cast<std::uint16_t>(bits_); }
  void SetMode(char mode) { Set(24, 3, mode == '*' ? 1 : mode == '#' ? 2 : 0); }
  void SetColumn(std::uint8_t column) { Set(16, 0xFF, column); }
  void SetWeight(std::uint16_t weight) { Set(0, 0xFFFF, weight); }
  // Its first line and whether it begins a group; mode, column and weight stay.
  void Place(std::uint64_t firstLine, bool startsGroup) {
    bits_ = firstLine << 27 | std::uint64_t{startsGroup} << 26 | (bits_ & ((std::uint64_t{1} << 26) - 1));
  }

 private:
  void Set(int shift, std::uint64_t mask, std::uint64_t value) {
    bits_ = (bits_ & ~(mask << shift)) | (value & mask) << shift;
  }
  std::uint64_t bits_ = std::uint64_t{NoColumn} << 16 | 1;
};
static_assert(sizeof(TextBlock) == 8);

// The segments of a growing array: 16, 32, ... 65536 elements, then 65536
// each, in the arena, with their table; nothing moves once stored.
struct SegmentTable {
  static constexpr std::uint64_t kSmall = 65520;  // the elements of the growing segments together
  unsigned char** segments = nullptr;
  std::uint64_t capacity = 0;  // elements in the segments taken
  std::uint32_t segmentCount = 0;
  std::uint32_t tableSize = 0;

  // The elements of segment n.
  static std::uint64_t Length(std::uint64_t n) { return n < 12 ? std::uint64_t{16} << n : 65536; }
  static void Locate(std::uint64_t i, std::uint64_t& segment, std::uint64_t& offset) {
    if (i < kSmall) {
      segment = static_cast<std::uint64_t>(std::bit_width((i >> 4) + 1) - 1);
      offset = i - ((std::uint64_t{16} << segment) - 16);
    } else {
      segment = 12 + ((i - kSmall) >> 16);
      offset = (i - kSmall) & 0xFFFF;
    }
  }
};

// Takes the next segment for elements of the size; charged to the budget.
void AddSegment(Arena& arena, SegmentTable& table, std::size_t elementSize);

template <typename T>
class SegmentedArray {
 public:
  std::uint64_t size() const { return size_; }
  const T& operator[](std::uint64_t i) const { return *Address(i); }
  T& operator[](std::uint64_t i) { return *Address(i); }
  // The last element lies just before the place of the next append.
  const T& back() const { return next_[-1]; }
  T& back() { return next_[-1]; }
  // The elements from i on that lie together in i's segment: a pointer to
  // element i, and how many there are (at least one, for i < size()).
  const T* Stretch(std::uint64_t i, std::uint64_t& count) const {
    std::uint64_t segment, offset;
    SegmentTable::Locate(i, segment, offset);
    const std::uint64_t length = SegmentTable::Length(segment);
    count = std::min(length - offset, size_ - i);
    return reinterpret_cast<const T*>(table_.segments[segment]) + offset;
  }
  // Throws OutOfBudget when a new segment does not fit the budget.
  void PushBack(Arena& arena, const T& value) {
    if (next_ == limit_) NextSegment(arena);
    std::memcpy(static_cast<void*>(next_), &value, sizeof(T));
    ++next_;
    ++size_;
  }

 private:
  // The place of element size_ and the end of its segment: the appends
  // then go on without locating every element anew.
  void NextSegment(Arena& arena) {
    if (size_ == table_.capacity) AddSegment(arena, table_, sizeof(T));
    std::uint64_t segment, offset;
    SegmentTable::Locate(size_, segment, offset);
    const std::uint64_t length = SegmentTable::Length(segment);
    next_ = reinterpret_cast<T*>(table_.segments[segment]) + offset;
    limit_ = reinterpret_cast<T*>(table_.segments[segment]) + length;
  }
  T* Address(std::uint64_t i) const {
    std::uint64_t segment, offset;
    SegmentTable::Locate(i, segment, offset);
    return reinterpret_cast<T*>(table_.segments[segment]) + offset;
  }
  SegmentTable table_;
  std::uint64_t size_ = 0;
  T* next_ = nullptr;
  T* limit_ = nullptr;
};

// Lines typed by the user in place of a block's lines: positions in the
// file's line array.
struct OwnText {
  OwnText* next = nullptr;
  std::uint64_t block = 0;
  std::uint64_t first = 0, end = 0;
};

struct OutputFileEntry {
  OutputFileEntry* next = nullptr;
  HeapString* name = nullptr;          // upper-cased
  HeapString* abbreviation = nullptr;  // upper-cased, may be empty
  HeapString* description = nullptr;
  SegmentedArray<TextBlock> blocks;  // in file order; groups marked at their first block
  SegmentedArray<LineRef> lines;     // the blocks' lines, then lines typed by the user
  std::uint64_t readLines = 0;       // lines stored from the definition file
  OwnText* ownTexts = nullptr;
  std::uint64_t currentGroup = NoBlock;        // producing: the first block of the group being chosen
  std::uint64_t currentAlternative = NoBlock;  // producing: the cursor over its alternatives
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
  HeapString* LastStoredText = nullptr;  // null until the first heap string of a list is stored

  // The definition file's bytes, read once into a buffer of the arena.
  const char* fileText = nullptr;
  std::uint64_t fileSize = 0;
  // Text chunks for lines not in the file.
  SegmentedArray<char*> textChunks;
  std::uint32_t chunkUsed = 0;  // bytes used in the last chunk
  LineRef lastText;             // the line text stored last, when lastTextKept
  bool lastTextKept = false;
};

// The lines of one block: positions [first, end) in its file's line array.
struct LineRange {
  const OutputFileEntry* entry = nullptr;
  std::uint64_t first = 0, end = 0;
  bool empty() const { return first == end; }
};

void NewHeapString(StoreState& store, HeapString*& destination, std::string_view text);
void NewOutputFileEntry(StoreState& store, OutputFileEntry*& link);
void NewTextLine(StoreState& store, TextLine*& link);
// Appends a heap string to a list, shared with the text stored last when equal.
void AppendLine(StoreState& store, TextLine*& head, TextLine*& tail, std::string_view text);

// A text that is not in the file (a line's bytes at most), put into a text
// chunk, or shared with the line text stored last when equal to it.
LineRef StoreText(StoreState& store, std::string_view text);
// Appends a block to the file's array: a new group, or an alternative of
// the last group. Mode, weight and column are the caller's to set.
void AppendBlock(StoreState& store, OutputFileEntry& entry, bool newGroup);
// The same for a block whose mode, weight and column the caller has set
// (its first line and group mark are set here).
void AppendBlock(StoreState& store, OutputFileEntry& entry, bool newGroup, TextBlock block);
// The end of a request the store's addresses cannot express: as any other
// shortage of memory.
[[noreturn]] void StoreFull();
// Appends a line read from the definition file to the file's last block.
void AppendBlockLine(StoreState& store, OutputFileEntry& entry, LineRef line);
// Appends a line to the file's line array outside every block (the start
// of lines the user types; see ReplaceBlockLines).
void AppendLooseLine(StoreState& store, OutputFileEntry& entry, LineRef line);
// The block's lines become the positions [first, end) of the line array.
void ReplaceBlockLines(StoreState& store, OutputFileEntry& entry, std::uint64_t block, std::uint64_t first,
                       std::uint64_t end);

LineRange BlockLines(const OutputFileEntry& entry, std::uint64_t block);
// The end of the group that begins at the block: the next group's first block.
std::uint64_t GroupEnd(const OutputFileEntry& entry, std::uint64_t group);
std::string_view LineText(const StoreState& store, LineRef line);
inline std::string_view LineAt(const StoreState& store, const LineRange& range, std::uint64_t i) {
  return LineText(store, range.entry->lines[i]);
}

inline std::string_view View(const HeapString* s) { return s ? s->view() : std::string_view(); }

}  // namespace bausatz

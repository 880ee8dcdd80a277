// Allocation of the store's records, arrays and texts, and the appending
// of blocks and lines.
#include "store/store.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace bausatz {

namespace {

// StoreText builds an address as the chunk's index shifted by these bits plus an offset, and
// LineText takes it apart the same way.
constexpr std::uint64_t kChunkBits = 14;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
// The chunks that addresses from kHeapTextBase up to kAddressLimit can name: 2^37 / 2^14 = 2^23.
constexpr std::uint64_t kChunkLimit = (LineRef::kAddressLimit - LineRef::kHeapTextBase) >> kChunkBits;

}  // namespace

void StoreFull() { throw OutOfBudget{}; }

// The segment count and the capacity change only after the arena has given the memory, so a
// refused request leaves the array's elements as they were.
void AddSegment(Arena& arena, SegmentTable& table, std::size_t elementSize) {
  if (table.segmentCount == std::numeric_limits<std::uint32_t>::max()) StoreFull();
  if (table.segmentCount == table.tableSize) {
    std::uint32_t size = table.tableSize == 0 ? 8 : table.tableSize * 2;
    arena.Reserve(std::uint64_t{size} * sizeof(unsigned char*));
    auto** grown = static_cast<unsigned char**>(arena.Allocate(size * sizeof(unsigned char*), alignof(void*)));
    if (table.segmentCount != 0) std::memcpy(grown, table.segments, table.segmentCount * sizeof(unsigned char*));
    table.segments = grown;  // the old table stays in the arena, as everything does
    table.tableSize = size;
  }
  const std::uint64_t elements = SegmentTable::Length(table.segmentCount);
  arena.Reserve(elements * elementSize);
  table.segments[table.segmentCount++] = static_cast<unsigned char*>(arena.Allocate(elements * elementSize, 8));
  table.capacity += elements;
}

// The text is cut to kLineBytes, which still fits the two length bytes. 200 bytes are stored
// behind the single byte C8, 300 bytes behind FF 2C 01; 255 already takes the long form, because
// FF is its mark.
void NewHeapString(StoreState& store, HeapString*& destination, std::string_view text) {
  std::size_t length = std::min(text.size(), kLineBytes);
  std::size_t head = length < HeapString::kLongForm ? 1 : 3;
  auto* bytes = static_cast<unsigned char*>(store.arena.Take(length + head, 1));
  if (head == 1) {
    bytes[0] = static_cast<unsigned char>(length);
  } else {
    bytes[0] = HeapString::kLongForm;
    bytes[1] = static_cast<unsigned char>(length & 0xFF);
    bytes[2] = static_cast<unsigned char>(length >> 8);
  }
  std::memcpy(bytes + head, text.data(), length);
  destination = reinterpret_cast<HeapString*>(bytes);
}

void NewOutputFileEntry(StoreState& store, OutputFileEntry*& link) { link = store.arena.Make<OutputFileEntry>(); }

void NewTextLine(StoreState& store, TextLine*& link) { link = store.arena.Make<TextLine>(); }

// The comparison is with the last text stored for any list, so neighbouring entries may point to
// one HeapString, and changing it in place would change them all. The tail is read only when the
// head is set, and must then be the list's last entry.
void AppendLine(StoreState& store, TextLine*& head, TextLine*& tail, std::string_view text) {
  HeapString*& last = store.LastStoredText;
  if (last == nullptr || last->view() != text) NewHeapString(store, last, text);
  if (head == nullptr) {
    NewTextLine(store, head);
    tail = head;
  } else {
    NewTextLine(store, tail->next);
    tail = tail->next;
  }
  tail->text = last;
}

LineRef StoreText(StoreState& store, std::string_view text) {
  StoreState& s = store;
  static_assert(kLineBytes < LineRef::kLengthLimit);
  // Cut before the comparison, so that an overlong text given twice in a row is still shared.
  text = text.substr(0, std::min(text.size(), kLineBytes));
  if (s.lastTextKept && LineText(s, s.lastText) == text) return s.lastText;
  // An empty text takes no chunk space; LineText answers length 0 before it looks at a chunk, so
  // this address need not exist.
  if (text.empty()) {
    s.lastText = LineRef(LineRef::kHeapTextBase, 0);
  } else {
    // A text never spans two chunks, because LineText returns it as one piece. With 16000 bytes
    // used, a text of 500 would pass 16384, so it opens a new chunk and the last 384 bytes stay
    // unused.
    if (s.textChunks.size() == 0 || s.chunkUsed + text.size() > kChunkSize) {
      if (s.textChunks.size() >= kChunkLimit) StoreFull();
      // A text longer than a chunk has a chunk of its own size, full at once.
      const std::size_t size = std::max<std::size_t>(kChunkSize, text.size());
      char* chunk = static_cast<char*>(s.arena.Take(size, 1));
      s.textChunks.PushBack(s.arena, chunk);
      s.chunkUsed = 0;
    }
    std::memcpy(s.textChunks.back() + s.chunkUsed, text.data(), text.size());
    // Chunk index 2 with 100 bytes used gives 2 * 16384 + 100 = 32868. For a text longer than a
    // chunk only the start is encoded, at offset 0, so its length does not disturb the numbering
    // of later chunks.
    std::uint64_t at = ((s.textChunks.size() - 1) << kChunkBits) + s.chunkUsed;
    s.lastText = LineRef(LineRef::kHeapTextBase + at, text.size());
    s.chunkUsed += static_cast<std::uint32_t>(text.size());
  }
  s.lastTextKept = true;
  return s.lastText;
}

void AppendBlock(StoreState& store, OutputFileEntry& entry, bool newGroup) {
  AppendBlock(store, entry, newGroup, TextBlock());
}

// The block's first line is the present size of the line array, so a block has to be appended
// before its lines. The file's first block starts a group even when newGroup is false.
void AppendBlock(StoreState& store, OutputFileEntry& entry, bool newGroup, TextBlock block) {
  if (entry.lines.size() >= TextBlock::kLineLimit) StoreFull();
  block.Place(entry.lines.size(), newGroup || entry.blocks.size() == 0);
  entry.blocks.PushBack(store.arena, block);
}

// readLines follows the size of the whole array, so the block lines must all be in before the
// first loose line; otherwise the last block would take in loose lines.
void AppendBlockLine(StoreState& store, OutputFileEntry& entry, LineRef line) {
  if (line.address() < LineRef::kHeapTextBase) store.lastTextKept = false;  // a file line was stored last
  entry.lines.PushBack(store.arena, line);
  entry.readLines = entry.lines.size();
}

void AppendLooseLine(StoreState& store, OutputFileEntry& entry, LineRef line) {
  entry.lines.PushBack(store.arena, line);
}

// The new record goes to the front of the list, so BlockLines finds the latest replacement of a
// block first.
void ReplaceBlockLines(StoreState& store, OutputFileEntry& entry, std::uint64_t block, std::uint64_t first,
                       std::uint64_t end) {
  OwnText* own = store.arena.Make<OwnText>();
  *own = {entry.ownTexts, block, first, end};
  entry.ownTexts = own;
}

// The block must exist. Without a replacement its end is the next block's first line, so a block
// without lines gives an empty range; the last block ends at readLines, which keeps loose lines
// out.
LineRange BlockLines(const OutputFileEntry& entry, std::uint64_t block) {
  for (const OwnText* own = entry.ownTexts; own != nullptr; own = own->next)
    if (own->block == block) return {&entry, own->first, own->end};
  std::uint64_t end = block + 1 < entry.blocks.size() ? entry.blocks[block + 1].firstLine() : entry.readLines;
  return {&entry, entry.blocks[block].firstLine(), end};
}

// The search starts behind the given block, whose own mark would end it at once. With five blocks
// and groups starting at 0 and 3, group 0 ends at 3 and group 3 at 5, the number of blocks.
std::uint64_t GroupEnd(const OutputFileEntry& entry, std::uint64_t group) {
  std::uint64_t end = group + 1;
  while (end < entry.blocks.size()) {  // a segment's blocks at a time
    std::uint64_t count = 0;
    const TextBlock* blocks = entry.blocks.Stretch(end, count);
    for (std::uint64_t i = 0; i < count; ++i)
      if (blocks[i].startsGroup()) return end + i;
    end += count;
  }
  return end;
}

// The view points into the file buffer or a chunk and copies nothing. Offset 32868 from
// kHeapTextBase leads to chunk index 2, byte 100.
std::string_view LineText(const StoreState& store, LineRef line) {
  std::uint64_t address = line.address();
  std::size_t length = line.length();
  if (address < LineRef::kHeapTextBase) return {store.fileText + address, length};
  if (length == 0) return {};
  std::uint64_t at = address - LineRef::kHeapTextBase;
  return {store.textChunks[at >> kChunkBits] + (at & (kChunkSize - 1)), length};
}

}  // namespace bausatz

// Allocation of the store's records and strings, and the appending of
// lines and blocks.
#include <cstring>

#include "frame/run.h"

namespace bausatz {

// Builds the text store's strings and records in the run's arena and links them into lists. Each
// New routine calls EnsureMemory with the size it is about to take, then sets the pointer passed
// by reference, so a list head or a next field is filled directly. AppendLine and AppendBlock
// extend a list at the tail the caller keeps, without walking it; once head is set, tail must be
// set too.
void NewHeapString(Run& run, HeapString*& destination, std::string_view text) {
  std::size_t length = std::min<std::size_t>(text.size(), Str255::kBytes);
  // 254 bytes still fit the one-byte head; 300 bytes are stored behind FF 2C 01, low byte first.
  std::size_t head = length < HeapString::kLongForm ? 1 : 3;
  EnsureMemory(run, length + head);
  auto* bytes = static_cast<unsigned char*>(run.store.arena.Allocate(length + head, 1));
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

void NewOutputFileEntry(Run& run, OutputFileEntry*& link) {
  EnsureMemory(run, sizeof(OutputFileEntry));
  link = run.store.arena.New<OutputFileEntry>();
}

void NewTextBlock(Run& run, TextBlock*& link) {
  EnsureMemory(run, sizeof(TextBlock));
  link = run.store.arena.New<TextBlock>();
}

void NewTextLine(Run& run, TextLine*& link) {
  EnsureMemory(run, sizeof(TextLine));
  link = run.store.arena.New<TextLine>();
}

void AppendLine(Run& run, TextLine*& head, TextLine*& tail, std::string_view text) {
  HeapString*& last = run.store.LastStoredText;
  // Equal consecutive lines share one string, so a stored text must not be changed in place. Only
  // the latest text is compared: A, B, A stores A twice.
  if (last == nullptr || last->view() != text) NewHeapString(run, last, text);
  if (head == nullptr) {
    NewTextLine(run, head);
    tail = head;
  } else {
    NewTextLine(run, tail->next);
    tail = tail->next;
  }
  tail->text = last;
}

void AppendBlock(Run& run, TextBlock*& head, TextBlock*& tail, bool viaGroup) {
  // The first block becomes the head whatever viaGroup says.
  if (head == nullptr) {
    NewTextBlock(run, head);
    tail = head;
  } else if (viaGroup) {
    NewTextBlock(run, tail->nextGroup);
    tail = tail->nextGroup;
  } else {
    NewTextBlock(run, tail->nextAlternative);
    tail = tail->nextAlternative;
  }
}

}  // namespace bausatz

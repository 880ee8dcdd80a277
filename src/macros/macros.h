// The mail file, the macro file and the expansion of placeholders.
#pragma once

#include <cstdint>
#include <string>

#include "definitions/store.h"

namespace bausatz {

enum HeaderStateValue : std::uint8_t {
  NoHeader = 0,
  Failed = 1,
  AwaitKeyword = 2,
  InHeader = 3,
  AfterHeader = 4,
};

struct MacroState {
  TextLine* MacroList = nullptr;
  TextLine* MacroCursor = nullptr;  // the tail while reading, the cursor while expanding
  HeapString* MailHeaderWord = nullptr;
  bool FileChoicePending = false;
  std::uint8_t HeaderState = AwaitKeyword;
  std::uint8_t LeadingBlanks = 0;
  std::uint8_t TrailingBlanks = 0;
  std::string rawLine;      // the mail file's line last read, whole
  std::string mailLineEnd;  // the mail file's own line end
};

void RunMailPhase(Run& run);
bool ReadHeaderLine(Run& run, bool wordOption);
void GenerateMacroFile(Run& run);
void ReadMacroFile(Run& run);
void ExpandLine(Run& run);
std::string MacroFileName(const Run& run);

}  // namespace bausatz

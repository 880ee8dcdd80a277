// The reader of the definition file: line scanner, header, sections.
#pragma once

#include <cstdint>

#include "definitions/output_file_index.h"
#include "definitions/store.h"
#include "platform/fixed_string.h"

namespace bausatz {

enum class SectionKind { Header, Block, Alternative, Skipped };

struct DefinitionState {
  std::uint16_t TokenPos = 1;  // 1-based position in CurrentLine
  Str79 Token;
  std::uint64_t OutputFileCount = 0;
  bool DuplicateNameSeen = false;
  OutputFileEntry* FoundEntry = nullptr;
  std::uint64_t FoundPosition = 0;  // 1-based
  SectionKind CurrentSection = SectionKind::Header;
  OutputFileEntry* lastEntry = nullptr;  // where the header appends
  OutputFileIndex outputFiles;           // the header's entries by name and abbreviation
  char DefaultMode = ' ';
  std::uint16_t DefaultWeight = 1;
  std::uint8_t DefaultColumn = NoColumn;
};

void ReadDefinitionFile(Run& run);
bool NextToken(Run& run);
int FindOutputFile(Run& run);
void HandleHeaderLine(Run& run);
void HandleMarkerLine(Run& run, SectionKind kind);
void HandleTextLine(Run& run);
bool IsInteractiveMode(const Run& run, char mode);
void SetAllSelected(Run& run, std::uint8_t value, bool resetOverrides);
void ApplyBlockDefaults(Run& run, OutputFileEntry& entry, TextBlock& block);
void ReadParameterNumber(Run& run, std::uint16_t& result, char sign, std::size_t position);

}  // namespace bausatz

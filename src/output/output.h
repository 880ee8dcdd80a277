// Selection and output: the file menu, the choice of blocks, the writing
// of the output files with their columns.
#pragma once

#include <cstdint>
#include <vector>

#include "definitions/store.h"
#include "platform/fixed_string.h"

namespace bausatz {

enum BrowseStateValue : std::uint8_t {
  StateFirst = 0x04,
  StateShowAgain = 0x80,
  StateSearch = 0x81,
  StatePropose = 0xC0,
  StateRandom = 0x40,
  StateAccept = 0x01,
  StateSkip = 0x02,
  StateOwnText = 0x03,
};

struct ColumnEntry {
  const TextBlock* block;
  std::uint8_t column;
};

struct OutputState {
  bool ClearFiles = false;
  // Menu.
  std::uint16_t MenuCursor = 3;
  std::uint16_t MenuLastIndex = 2;
  std::uint16_t MenuItemIndex = 2;
  std::uint8_t MenuLinesShown = 0;
  bool ListStarted = false;
  OutputFileEntry* menuEntry = nullptr;  // the entry ShowMenuItem draws
  // Production.
  std::uint8_t GroupColumn = NoColumn;
  std::uint8_t NextColumn = 0;
  std::uint16_t RowHeight = 0;
  std::uint8_t FileScreenLines = 0;
  std::uint16_t BlockLinesShown = 0;
  bool ContinueRun = true;
  std::vector<ColumnEntry> PendingColumns;
  OutputFileEntry* currentFile = nullptr;
  // Choice.
  std::uint16_t GroupWeightTotal = 0;
  TextBlock* FirstInteractiveBlock = nullptr;
  std::uint8_t BrowseState = StateFirst;
  Str255 SearchText;
  bool SearchActive = false;
  std::uint16_t MatchWeightTotal = 0;
};

void RunSelection(Run& run);
int RunFileMenu(Run& run);
void ShowYesNo(Run& run, bool flag);

void SeedGenerator(Run& run);
void ProduceBlocks(Run& run, OutputFileEntry& entry);
std::uint8_t ChooseBlock(Run& run, OutputFileEntry& entry);
void PickWeighted(Run& run, OutputFileEntry& entry);
TextBlock* SearchBlocks(Run& run, TextBlock* cursor, int mode);
bool EnterOwnText(Run& run, TextBlock& block);

void ProduceOutputFiles(Run& run);
void WriteBlock(Run& run, const TextBlock& block, bool preview, bool emit);
void FlushColumns(Run& run);
bool FileDisplayOn(const Run& run, const OutputFileEntry& entry);

}  // namespace bausatz

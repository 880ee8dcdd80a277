// The choice of one block per group: fixed groups with their single-block
// prompt, groups of alternatives at random by weight or on the browse
// screen with paging, search, proposal, own text and skip.
#include "frame/run.h"
#include "output/ring.h"
#include "texts/stored_texts.h"

namespace bausatz {

std::uint8_t ScreenEraseColumn(std::uint64_t groupColumn) {
  if (groupColumn == NoGroupColumn) return 0;
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(groupColumn, 79));
}

std::uint8_t EraseColumn(const Run& run) {
  const OutputFileEntry& e = *run.output.currentFile;
  return IsInteractiveMode(run, e.interactiveMark) ? ScreenEraseColumn(run.output.GroupColumn) : 0;
}

namespace {

// Takes back the rows of the current row of columns, so that the next
// column block shows to their right.
void RewindForColumns(Run& run, const OutputFileEntry& entry) {
  OutputState& o = run.output;
  if (FileDisplayOn(run, entry) && o.GroupColumn != NoGroupColumn) {
    EraseLinesUp(run, o.RowHeight, ScreenEraseColumn(o.GroupColumn));
    o.FileScreenLines -= o.RowHeight;
  }
}

// The column a block gives its group: its own, the follow-on column, or
// none.
std::uint64_t GroupColumnOf(const OutputState& o, const TextBlock& block) {
  if (block.column == FollowOnColumn) return o.NextColumn;
  return block.column == NoColumn ? NoGroupColumn : block.column;
}

unsigned char SingleBlockPrompt(Run& run) {
  UnscrambleText(run, texts::kSingleLeft, texts::kSingleLeftKey, ToConsoleText);
  WriteCell(run, kGlyphTriangle);
  return PromptKey(run, texts::kSingleRight, texts::kSingleRightKey);
}

void FixedGroup(Run& run, OutputFileEntry& entry, TextBlock& block) {
  OutputState& o = run.output;
  if (o.GroupColumn != NoGroupColumn) o.NextColumn += o.GroupColumn;
  o.GroupColumn = GroupColumnOf(o, block);
  RewindForColumns(run, entry);
  unsigned char answer = 'J';
  if (block.lines != nullptr && IsInteractiveMode(run, block.mode)) {
    WriteBlock(run, block, true, true);
    for (;;) {
      answer = SingleBlockPrompt(run);
      if (answer == 0) {
        // An extended key ends nothing; its scan code is not a letter. After
        // a resize the block is drawn again at the new size.
        if (ReadKey(run) == kScanResize) {
          EraseLinesUp(run, o.BlockLinesShown, EraseColumn(run));
          WriteBlock(run, block, true, true);
        }
        continue;
      }
      if (answer == 'D' && !EnterOwnText(run, block)) continue;
      if (answer == 'J' || answer == 'N' || answer == 'D' || answer == 'A' || answer == kKeyEnter || answer == ' ' ||
          answer == kKeyEsc)
        break;
    }
    if (answer == 'A' || answer == kKeyEsc) run.frame.AutoStarred = true;
    if (answer == kKeyEsc) o.ContinueRun = false;
    EraseLinesUp(run, o.BlockLinesShown, EraseColumn(run));
  }
  WriteBlock(run, block, false, answer != 'N');
}
}  // namespace

bool FilesWouldAsk(const Run& run) {
  for (const OutputFileEntry* e = run.store.OutputFileList; e != nullptr; e = e->next) {
    if (run.frame.SelectFiles && !e->selected) continue;
    for (const TextBlock* g = e->firstGroup; g != nullptr; g = g->nextGroup)
      for (const TextBlock* a = g; a != nullptr; a = a->nextAlternative)
        if ((g->nextAlternative != nullptr || a->lines != nullptr) && IsInteractiveMode(run, a->mode)) return true;
  }
  return false;
}

void SeedGenerator(Run& run) {
  FrameState& f = run.frame;
  ClockReading now = f.fixedClock ? f.clockReading : ReadClock();
  std::uint32_t low = static_cast<std::uint32_t>(now.hour * 256 + now.minute) & 0xFFFF;
  std::uint32_t high = static_cast<std::uint32_t>(now.second * 256 + now.hundredths) & 0xFFFF;
  f.Random.seed = ((high << 16) | low) - f.Hundredths;
}

// From the block at the cursor, r - 1 steps around the ring, each block
// taking as many steps as its weight: whole blocks are passed at once.
void PickWeighted(Run& run, OutputFileEntry& entry) {
  OutputState& o = run.output;
  std::uint64_t total = o.SearchActive ? o.MatchWeightTotal : o.GroupWeightTotal;
  std::uint64_t steps = run.frame.Random.Draw64(total);  // r - 1
  std::uint64_t remaining = entry.currentAlternative->weight;
  while (steps >= remaining) {
    steps -= remaining;
    entry.currentAlternative =
        o.SearchActive ? SearchBlocks(run, entry.currentAlternative, 1) : Next(entry.currentAlternative);
    remaining = entry.currentAlternative->weight;
  }
}

bool EnterOwnText(Run& run, TextBlock& block) {
  const std::int64_t promptMark = run.console.LineMark();
  UnscrambleText(run, texts::kOwnTextPrompt, texts::kOwnTextPromptKey, ToConsoleLine);
  auto lines = static_cast<std::uint64_t>(run.console.LineMark() - promptMark);  // the prompt's rows
  bool typed = false;
  TextLine* tail = nullptr;
  Str255& line = run.frame.CurrentLine;
  for (;;) {
    ReadInputLine(run, line, 79, lines);
    if (line.empty()) break;
    if (!typed) block.lines = nullptr;
    typed = true;
    AppendLine(run, block.lines, tail, line);
  }
  EraseLinesUp(run, lines, 0);
  return typed;
}

std::uint8_t ChooseBlock(Run& run, OutputFileEntry& entry) {
  OutputState& o = run.output;
  TextBlock* first = entry.currentGroup;
  TextBlock* savedNextGroup = first->nextGroup;
  entry.currentAlternative = first;
  o.GroupWeightTotal = 0;
  if (o.GroupColumn != NoGroupColumn) o.NextColumn += o.GroupColumn;
  o.GroupColumn = NoGroupColumn;
  o.FirstInteractiveBlock = nullptr;
  TextBlock* last = nullptr;
  for (TextBlock* a = first; a != nullptr; a = a->nextAlternative) {
    o.GroupWeightTotal += a->weight;
    if (o.GroupColumn == NoGroupColumn) o.GroupColumn = GroupColumnOf(o, *a);
    if (o.FirstInteractiveBlock == nullptr && IsInteractiveMode(run, a->mode)) o.FirstInteractiveBlock = a;
    if (last != nullptr) a->nextGroup = last;
    last = a;
  }
  first->nextGroup = last;
  last->nextAlternative = first;

  RewindForColumns(run, entry);
  o.BrowseState = StateFirst;
  o.SearchText.Clear();
  o.SearchActive = false;
  if (o.FirstInteractiveBlock == nullptr) {
    o.BrowseState = StateRandom;
    PickWeighted(run, entry);
  } else {
    BrowseLoop(run, entry);
  }
  WriteBlock(run, *entry.currentAlternative, false, o.BrowseState != StateSkip);

  last->nextAlternative = nullptr;
  for (TextBlock* a = first->nextAlternative; a != nullptr; a = a->nextAlternative) a->nextGroup = nullptr;
  first->nextGroup = savedNextGroup;
  return o.BrowseState;
}

void ProduceBlocks(Run& run, OutputFileEntry& entry) {
  run.output.currentFile = &entry;
  while (entry.currentGroup != nullptr) {
    TextBlock* group = entry.currentGroup;
    if (group->nextAlternative == nullptr)
      FixedGroup(run, entry, *group);
    else
      ChooseBlock(run, entry);
    entry.currentGroup = group->nextGroup;
  }
}

}  // namespace bausatz

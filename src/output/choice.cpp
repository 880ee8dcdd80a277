// The choice of one block per group: fixed groups with their single-block
// prompt, groups of alternatives at random by weight or on the browse
// screen with paging, search, proposal, own text and skip.
#include <algorithm>

#include "output/output.h"
#include "output/ring.h"
#include "texts/stored_texts.h"

namespace bausatz {

std::uint8_t ScreenEraseColumn(std::uint64_t groupColumn) {
  if (groupColumn == NoGroupColumn) return 0;
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(groupColumn, 79));
}

std::uint8_t EraseColumn(const OutputParts& run) {
  const OutputFileEntry& e = *run.output.currentFile;
  return IsInteractiveMode(run.options, e.interactiveMark) ? ScreenEraseColumn(run.output.GroupColumn) : 0;
}

namespace {

// Takes back the rows of the current row of columns, so that the next
// column block shows to their right.
void RewindForColumns(const OutputParts& run, const OutputFileEntry& entry) {
  OutputState& o = run.output;
  if (FileDisplayOn(run, entry) && o.GroupColumn != NoGroupColumn) {
    EraseLinesUp(run.screen, o.RowHeight, ScreenEraseColumn(o.GroupColumn));
    o.FileScreenLines -= o.RowHeight;
  }
}

// The column a block gives its group: its own, the follow-on column, or
// none.
std::uint64_t GroupColumnOf(const OutputState& o, const TextBlock& block) {
  if (block.column() == FollowOnColumn) return o.NextColumn;
  return block.column() == NoColumn ? NoGroupColumn : block.column();
}

unsigned char SingleBlockPrompt(const OutputParts& run) {
  ShowStoredText(run.screen, texts::kSingleLeft, texts::kSingleLeftKey);
  WriteCell(run.screen, kGlyphTriangle);
  return PromptKey(run.screen, texts::kSingleRight, texts::kSingleRightKey);
}

// The rows the single-block prompt takes at the screen's width.
int SinglePromptRows(const OutputParts& run) {
  RowCounter counter(run.screen.console.Columns(), run.screen.console.TextEncoding());
  counter.Write(LocalText(run.screen, texts::kSingleLeft, texts::kSingleLeftKey));
  counter.PutCell(kGlyphTriangle);
  counter.Write(LocalText(run.screen, texts::kSingleRight, texts::kSingleRightKey));
  return counter.RowsTaken();
}

void FixedGroup(const OutputParts& run, OutputFileEntry& entry, std::uint64_t index) {
  OutputState& o = run.output;
  const TextBlock block = entry.blocks[index];
  if (o.GroupColumn != NoGroupColumn) o.NextColumn += o.GroupColumn;
  o.GroupColumn = GroupColumnOf(o, block);
  RewindForColumns(run, entry);
  unsigned char answer = 'J';
  if (!BlockLines(entry, index).empty() && IsInteractiveMode(run.options, block.mode())) {
    o.pageTop = 0;
    ShowBlockToChoose(run, BlockLines(entry, index), SinglePromptRows(run));
    for (;;) {
      answer = SingleBlockPrompt(run);
      if (answer == 0) {
        // An extended key ends nothing; its scan code is not a letter. After
        // a resize the block is drawn again at the new size, after PgDn or
        // PgUp on its other page.
        const unsigned char scan = ReadKey(run.screen);
        if (scan == kScanResize || TurnPage(run, scan)) {
          EraseLinesUp(run.screen, o.BlockLinesShown, EraseColumn(run));
          ShowBlockToChoose(run, BlockLines(entry, index), SinglePromptRows(run));
        }
        continue;
      }
      if (answer == 'D' && !EnterOwnText(run, entry, index)) {
        // The own text's rows pushed a page that fills the screen up: it
        // is drawn again.
        if (o.pageLines != 0) {
          EraseLinesUp(run.screen, o.BlockLinesShown, EraseColumn(run));
          ShowBlockToChoose(run, BlockLines(entry, index), SinglePromptRows(run));
        }
        continue;
      }
      if (answer == 'J' || answer == 'N' || answer == 'D' || answer == 'A' || answer == kKeyEnter || answer == ' ' ||
          answer == kKeyEsc)
        break;
    }
    if (answer == 'A' || answer == kKeyEsc) run.options.AutoStarred = true;
    if (answer == kKeyEsc) o.ContinueRun = false;
    EraseLinesUp(run.screen, o.BlockLinesShown, EraseColumn(run));
  }
  WriteBlock(run, BlockLines(entry, index), false, answer != 'N');
}
}  // namespace

bool FilesWouldAsk(const OutputParts& run) {
  for (const OutputFileEntry* e = run.store.OutputFileList; e != nullptr; e = e->next) {
    if (run.options.SelectFiles && !e->selected) continue;
    if (e->interactiveMark == ' ') continue;  // no block of the file has * or #
    for (std::uint64_t g = 0; g < e->blocks.size();) {
      const std::uint64_t end = GroupEnd(*e, g);
      for (std::uint64_t a = g; a < end; ++a)
        if (IsInteractiveMode(run.options, e->blocks[a].mode()) && (end - g > 1 || !BlockLines(*e, a).empty()))
          return true;
      g = end;
    }
  }
  return false;
}

void SeedGenerator(const OutputParts& run) {
  ClockReading now = run.clock.Now();
  std::uint32_t low = static_cast<std::uint32_t>(now.hour * 256 + now.minute) & 0xFFFF;
  std::uint32_t high = static_cast<std::uint32_t>(now.second * 256 + now.hundredths) & 0xFFFF;
  run.random.seed = ((high << 16) | low) - run.clock.Hundredths;
}

// From the block at the cursor, r - 1 steps around the ring, each block
// taking as many steps as its weight: whole blocks are passed at once.
void PickWeighted(const OutputParts& run, OutputFileEntry& entry) {
  OutputState& o = run.output;
  std::uint64_t total = o.SearchActive ? o.MatchWeightTotal : o.GroupWeightTotal;
  std::uint64_t steps = run.random.Draw64(total);  // r - 1
  std::uint64_t remaining = entry.blocks[entry.currentAlternative].weight();
  while (steps >= remaining) {
    steps -= remaining;
    entry.currentAlternative = o.SearchActive ? SearchBlocks(run, entry.currentAlternative, SearchMode::Forward)
                                              : Next(run, entry.currentAlternative);
    remaining = entry.blocks[entry.currentAlternative].weight();
  }
}

bool EnterOwnText(const OutputParts& run, OutputFileEntry& entry, std::uint64_t block) {
  const std::int64_t promptMark = run.screen.console.LineMark();
  ShowStoredLine(run.screen, texts::kOwnTextPrompt, texts::kOwnTextPromptKey);
  auto lines = static_cast<std::uint64_t>(run.screen.console.LineMark() - promptMark);  // the prompt's rows
  const std::uint64_t first = entry.lines.size();  // the typed lines follow every line stored
  Str255 line;
  for (;;) {
    ReadInputLine(run.screen, line, 79, lines);
    if (line.empty()) break;
    AppendLooseLine(run.store, entry, StoreText(run.store, line));
  }
  EraseLinesUp(run.screen, lines, 0);
  const bool typed = entry.lines.size() != first;
  if (typed) ReplaceBlockLines(run.store, entry, block, first, entry.lines.size());
  return typed;
}

std::uint8_t ChooseBlock(const OutputParts& run, OutputFileEntry& entry, std::uint64_t groupEnd) {
  OutputState& o = run.output;
  const std::uint64_t first = entry.currentGroup;
  o.groupEnd = groupEnd;
  entry.currentAlternative = first;
  o.GroupWeightTotal = 0;
  if (o.GroupColumn != NoGroupColumn) o.NextColumn += o.GroupColumn;
  o.GroupColumn = NoGroupColumn;
  o.FirstInteractiveBlock = NoBlock;
  for (std::uint64_t a = first; a < o.groupEnd;) {  // a segment's blocks at a time
    std::uint64_t count = 0;
    const TextBlock* blocks = entry.blocks.Stretch(a, count);
    count = std::min(count, o.groupEnd - a);
    for (std::uint64_t i = 0; i < count; ++i, ++a) {
      const TextBlock block = blocks[i];
      o.GroupWeightTotal += block.weight();
      if (o.GroupColumn == NoGroupColumn) o.GroupColumn = GroupColumnOf(o, block);
      if (o.FirstInteractiveBlock == NoBlock && IsInteractiveMode(run.options, block.mode()))
        o.FirstInteractiveBlock = a;
    }
  }

  RewindForColumns(run, entry);
  o.BrowseState = StateFirst;
  o.SearchText.Clear();
  o.SearchActive = false;
  if (o.FirstInteractiveBlock == NoBlock) {
    o.BrowseState = StateRandom;
    PickWeighted(run, entry);
  } else {
    BrowseLoop(run, entry);
  }
  WriteBlock(run, BlockLines(entry, entry.currentAlternative), false, o.BrowseState != StateSkip);
  return o.BrowseState;
}

void ProduceBlocks(const OutputParts& run, OutputFileEntry& entry) {
  run.output.currentFile = &entry;
  while (entry.currentGroup < entry.blocks.size()) {
    const std::uint64_t group = entry.currentGroup;
    const std::uint64_t end = GroupEnd(entry, group);
    if (end == group + 1)
      FixedGroup(run, entry, group);
    else
      ChooseBlock(run, entry, end);
    entry.currentGroup = end;
  }
}

}  // namespace bausatz

// The choice of one block per group: fixed groups with their single-block
// prompt, groups of alternatives at random by weight or on the browse
// screen with paging, search, proposal, own text and skip.
#include "frame/run.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

constexpr unsigned char kGlyphTriangle = 0x11;
constexpr unsigned char kGlyphUp = 0x18;
constexpr unsigned char kGlyphDown = 0x19;
constexpr unsigned char kGlyphRight = 0x1A;
constexpr unsigned char kGlyphLeft = 0x1B;

// The ring of a group's alternatives, built in the link fields: forward
// through nextAlternative, backward through nextGroup.
TextBlock* Next(TextBlock* b) { return b->nextAlternative; }
TextBlock* Previous(TextBlock* b) { return b->nextGroup; }

std::uint8_t EraseColumn(const Run& run) {
  const OutputFileEntry& e = *run.output.currentFile;
  return IsInteractiveMode(run, e.interactiveMark) ? run.output.GroupColumn : 0;
}

// Takes back the rows of the current row of columns, so that the next
// column block shows to their right.
void RewindForColumns(Run& run, const OutputFileEntry& entry) {
  OutputState& o = run.output;
  if (FileDisplayOn(run, entry) && o.GroupColumn != NoColumn) {
    EraseLinesUp(run, o.RowHeight, o.GroupColumn);
    o.FileScreenLines = static_cast<std::uint8_t>(o.FileScreenLines - o.RowHeight);
  }
}

bool BlockMatches(const Run& run, const TextBlock& block) {
  std::string needle = UpcaseGerman(run.output.SearchText);
  for (const TextLine* l = block.lines; l != nullptr; l = l->next)
    if (UpcaseGerman(View(l->text)).find(needle) != std::string::npos) return true;
  return false;
}

unsigned char SingleBlockPrompt(Run& run) {
  UnscrambleText(run, texts::kSingleLeft, texts::kSingleLeftKey, ToConsoleText);
  WriteCell(run, kGlyphTriangle);
  return PromptKey(run, texts::kSingleRight, texts::kSingleRightKey);
}

void FixedGroup(Run& run, OutputFileEntry& entry, TextBlock& block) {
  OutputState& o = run.output;
  if (o.GroupColumn != NoColumn) o.NextColumn = static_cast<std::uint8_t>(o.NextColumn + o.GroupColumn);
  o.GroupColumn = block.column == FollowOnColumn ? o.NextColumn : block.column;
  RewindForColumns(run, entry);
  unsigned char answer = 'J';
  if (block.lines != nullptr && IsInteractiveMode(run, block.mode)) {
    WriteBlock(run, block, true, true);
    for (;;) {
      answer = SingleBlockPrompt(run);
      if (answer == 0) {
        ReadKey(run);  // an extended key ends nothing; its scan code is not a letter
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

void WriteBrowsePrompt(Run& run) {
  WriteText(run, "(");
  WriteCell(run, kGlyphUp);
  WriteCell(run, kGlyphDown);
  UnscrambleText(run, texts::kBrowseLeft, texts::kBrowseLeftKey, ToConsoleText);
  WriteCell(run, kGlyphTriangle);
  UnscrambleText(run, texts::kBrowseMiddle, texts::kBrowseMiddleKey, ToConsoleText);
  WriteCell(run, kGlyphLeft);
  WriteCell(run, kGlyphRight);
}

// The keys with a character; the extended keys are handled by the loop.
void ActOnBrowseKey(Run& run, unsigned char key) {
  OutputState& o = run.output;
  switch (key) {
    case kKeyEnter:
    case 'J': o.BrowseState = StateAccept; break;
    case 'N': o.BrowseState = StateSkip; break;
    case 'D': o.BrowseState = StateOwnText; break;
    case 'S': o.BrowseState = StateSearch; break;
    case 'P': o.BrowseState = StatePropose; break;
    case ' ':
    case 'Z': o.BrowseState = StateRandom; break;
    case 'A':
      o.BrowseState = StateRandom;
      run.frame.AutoStarred = true;
      break;
    case kKeyEsc:
      o.BrowseState = StateRandom;
      run.frame.AutoStarred = true;
      o.ContinueRun = false;
      break;
    default: break;
  }
}

void BrowseLoop(Run& run, OutputFileEntry& entry) {
  OutputState& o = run.output;
  do {
    if (o.BrowseState == StateFirst) entry.currentAlternative = o.FirstInteractiveBlock;
    WriteBlock(run, *entry.currentAlternative, true, true);
    bool searchLine = false;
    if (o.SearchActive || o.BrowseState == StateSearch) {
      WriteText(run, "Suchtext: \"" + std::string(o.SearchText.view().substr(0, 51)) + "\"");
      if (o.SearchActive) {
        WriteLine(run, "");
      } else {
        WriteLine(run, " nicht gefunden!");
        o.SearchText.Clear();
      }
      searchLine = true;
    }
    o.BrowseState = StateShowAgain;
    WriteBrowsePrompt(run);
    unsigned char key = PromptKey(run, texts::kBrowseRight, texts::kBrowseRightKey);
    EraseLinesUp(run, searchLine ? 2 : 1, 0);
    if (key == 0) {
      unsigned char scan = ReadKey(run);
      TextBlock*& cur = entry.currentAlternative;
      if (scan == 0x48 || scan == 0x50) {
        cur = scan == 0x48 ? Previous(cur) : Next(cur);
        o.SearchActive = false;
      } else if (scan == 0x4B || scan == 0x4D) {
        if (!o.SearchText.empty()) o.SearchActive = true;
        if (o.SearchActive)
          cur = SearchBlocks(run, cur, scan == 0x4B ? 2 : 1);
        else
          cur = scan == 0x4B ? Previous(cur) : Next(cur);
      }
    } else {
      ActOnBrowseKey(run, key);
    }
    if (o.BrowseState == StateOwnText && !EnterOwnText(run, *entry.currentAlternative)) o.BrowseState = StateShowAgain;
    if (o.BrowseState == StateSearch) {
      WriteText(run, "Suchtext: ");
      std::uint8_t lines = 0;
      ReadInputLine(run, o.SearchText, 69, lines);
      EraseLinesUp(run, lines, 0);
      o.SearchActive = false;
      if (o.SearchText.empty())
        o.BrowseState = StateShowAgain;
      else
        entry.currentAlternative = SearchBlocks(run, entry.currentAlternative, 0);
    }
    EraseLinesUp(run, o.BlockLinesShown, EraseColumn(run));
    if (o.BrowseState & 0x40) PickWeighted(run, entry);
  } while (o.BrowseState & 0x80);
}

}  // namespace

void SeedGenerator(Run& run) {
  FrameState& f = run.frame;
  ClockReading now = f.fixedClock ? f.clockReading : ReadClock();
  std::uint32_t low = static_cast<std::uint32_t>(now.hour * 256 + now.minute) & 0xFFFF;
  std::uint32_t high = static_cast<std::uint32_t>(now.second * 256 + now.hundredths) & 0xFFFF;
  f.Random.seed = ((high << 16) | low) - f.Hundredths;
}

void PickWeighted(Run& run, OutputFileEntry& entry) {
  OutputState& o = run.output;
  std::uint16_t total = o.SearchActive ? o.MatchWeightTotal : o.GroupWeightTotal;
  std::uint32_t r = run.frame.Random.Draw(total) + 1;
  std::uint32_t remaining = entry.currentAlternative->weight;
  for (std::uint32_t step = 1; step < r; ++step) {
    if (remaining > 1) {
      --remaining;
      continue;
    }
    entry.currentAlternative =
        o.SearchActive ? SearchBlocks(run, entry.currentAlternative, 1) : Next(entry.currentAlternative);
    remaining = entry.currentAlternative->weight;
  }
}

TextBlock* SearchBlocks(Run& run, TextBlock* cursor, int mode) {
  OutputState& o = run.output;
  TextBlock* start = cursor;
  TextBlock* lastMatch = nullptr;
  bool found = false;
  if (mode == 0) o.MatchWeightTotal = 0;
  do {
    cursor = mode == 1 ? Next(cursor) : Previous(cursor);
    if (BlockMatches(run, *cursor)) {
      if (mode == 0) {
        o.MatchWeightTotal = static_cast<std::uint16_t>(o.MatchWeightTotal + cursor->weight);
        lastMatch = cursor;
      } else {
        found = true;
      }
    }
  } while (!found && cursor != start);
  if (mode == 0 && lastMatch != nullptr) {
    found = true;
    cursor = lastMatch;
  }
  o.SearchActive = found;
  return cursor;
}

bool EnterOwnText(Run& run, TextBlock& block) {
  std::uint8_t lines = 1;
  UnscrambleText(run, texts::kOwnTextPrompt, texts::kOwnTextPromptKey, ToConsoleLine);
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
  if (o.GroupColumn != NoColumn) o.NextColumn = static_cast<std::uint8_t>(o.NextColumn + o.GroupColumn);
  o.GroupColumn = NoColumn;
  o.FirstInteractiveBlock = nullptr;
  TextBlock* last = nullptr;
  for (TextBlock* a = first; a != nullptr; a = a->nextAlternative) {
    o.GroupWeightTotal = static_cast<std::uint16_t>(o.GroupWeightTotal + a->weight);
    if (o.GroupColumn == NoColumn) o.GroupColumn = a->column == FollowOnColumn ? o.NextColumn : a->column;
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

// The browse screen: paging through the ring of alternatives, the
// search, the random proposal, own text and skip.
#include "output/output.h"
#include "output/ring.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// The first line of the block (counted from 0) that holds the folded
// needle, letter case aside, without a copy of the line; NoPageLine when
// none does.
std::uint64_t FirstMatchingLine(const OutputParts& run, std::uint64_t block, std::string_view needle) {
  const Encoding e = run.screen.TextEncoding;
  LineRange lines = BlockLines(*run.output.currentFile, block);
  for (std::uint64_t i = lines.first; i < lines.end; ++i) {
    std::string_view text = LineAt(run.store, lines, i);
    if (e == Encoding::Cp437 ? ContainsUpcased(text, needle) : FindFolded(text, needle).start != std::string_view::npos)
      return i - lines.first;
  }
  return NoPageLine;
}

bool BlockMatches(const OutputParts& run, std::uint64_t block, std::string_view needle) {
  return FirstMatchingLine(run, block, needle) != NoPageLine;
}

// The search of a whole group (SearchMode::WholeGroup) when all its lines lie in the
// file, in file order: one scan over the stretch of the file they cover,
// each find placed in its line and block. Gives false when the group is
// not of that kind. Otherwise result is the first match from `start` on
// (else the first of all; `start` when none), as the backward walk
// round the ring ends on it, and MatchWeightTotal the matches' weights.
bool SearchGroupInFile(const OutputParts& run, std::uint64_t start, std::string_view needle, std::uint64_t& result,
                       bool& found) {
  OutputState& o = run.output;
  const OutputFileEntry& e = *o.currentFile;
  const std::uint64_t firstBlock = e.currentGroup, endBlock = o.groupEnd;
  if (e.ownTexts != nullptr || needle.empty()) return false;
  const bool utf8 = run.screen.TextEncoding == Encoding::Utf8;
  const std::uint64_t firstLine = e.blocks[firstBlock].firstLine();
  const std::uint64_t endLine = BlockLines(e, endBlock - 1).end;
  std::uint64_t covered = 0;  // the end of the stretch so far
  for (std::uint64_t i = firstLine; i < endLine; ++i) {
    const LineRef line = e.lines[i];
    if (line.address() >= LineRef::kHeapTextBase || line.address() < covered) return false;
    covered = line.address() + line.length();
  }
  found = false;
  result = start;
  o.MatchWeightTotal = 0;
  if (firstLine == endLine) return true;
  const std::uint64_t begin = e.lines[firstLine].address();
  const std::string_view stretch(run.store.fileText + begin, static_cast<std::size_t>(covered - begin));
  std::uint64_t line = firstLine, block = firstBlock;
  std::uint64_t fromStart = NoBlock, overall = NoBlock;
  std::size_t from = 0;
  for (;;) {
    // The match's first byte, the place behind its first character and
    // its end; a UTF-8 fold may be longer or shorter than the text.
    std::size_t at = 0, behind = 0, matchEnd = 0;
    if (utf8) {
      const FoldedMatch m = FindFolded(stretch, needle, from);
      at = m.start, behind = m.charEnd, matchEnd = m.end;
    } else {
      at = FindUpcased(stretch, needle, from), behind = at + 1, matchEnd = at + needle.size();
    }
    if (at == std::string_view::npos) break;
    const std::uint64_t address = begin + at;
    while (line < endLine && e.lines[line].address() + e.lines[line].length() <= address) ++line;
    if (line == endLine) break;
    const LineRef text = e.lines[line];
    if (address < text.address() || begin + matchEnd > text.address() + text.length()) {
      from = behind;  // between lines, or across a line's end
      continue;
    }
    while (block + 1 < endBlock && e.blocks[block + 1].firstLine() <= line) ++block;
    o.MatchWeightTotal += e.blocks[block].weight();
    if (overall == NoBlock) overall = block;
    if (fromStart == NoBlock && block >= start) fromStart = block;
    // On behind this block.
    if (block + 1 >= endBlock) break;
    const std::uint64_t next = e.blocks[block + 1].firstLine();
    if (next >= endLine) break;
    line = next;
    from = static_cast<std::size_t>(e.lines[next].address() - begin);
  }
  if (overall != NoBlock) {
    found = true;
    result = fromStart != NoBlock ? fromStart : overall;
  }
  return true;
}

// The browse prompt up to its last text, which PromptKey writes.
void WriteBrowsePrompt(const OutputParts& run, Console& con) {
  con.Write("(");
  con.PutCell(kGlyphUp);
  con.PutCell(kGlyphDown);
  con.Write(LocalText(run.screen, texts::kBrowseLeft, texts::kBrowseLeftKey));
  con.PutCell(kGlyphTriangle);
  con.Write(LocalText(run.screen, texts::kBrowseMiddle, texts::kBrowseMiddleKey));
  con.PutCell(kGlyphLeft);
  con.PutCell(kGlyphRight);
}

// The rows the search line (if any) and the browse prompt take at the
// screen's width.
int BrowsePromptRows(const OutputParts& run, const std::string& searchLine) {
  RowCounter counter(run.screen.console.Columns(), run.screen.console.TextEncoding());
  if (!searchLine.empty()) counter.Write(searchLine + "\r\n");
  WriteBrowsePrompt(run, counter);
  counter.Write(LocalText(run.screen, texts::kBrowseRight, texts::kBrowseRightKey));
  return counter.RowsTaken();
}

// The keys with a character; the extended keys are handled by the loop.
void ActOnBrowseKey(const OutputParts& run, unsigned char key) {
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
      run.options.AutoStarred = true;
      break;
    case kKeyEsc:
      o.BrowseState = StateRandom;
      run.options.AutoStarred = true;
      o.ContinueRun = false;
      break;
    default: break;
  }
}
}  // namespace

void BrowseLoop(const OutputParts& run, OutputFileEntry& entry) {
  OutputState& o = run.output;
  Console& con = run.screen.console;
  std::string searchLine;  // as shown last; a resize or a turned page shows it again
  bool again = false;      // the same display again: after a resize, or on another page
  std::uint64_t shown = NoBlock;
  bool found = false;  // a search landed on the block: a block shown a page at a time shows its match
  do {
    if (o.BrowseState == StateFirst) entry.currentAlternative = o.FirstInteractiveBlock;
    if (entry.currentAlternative != shown) o.pageTop = 0;  // another block is shown from its top
    shown = entry.currentAlternative;
    if (found) o.pageMatch = FirstMatchingLine(run, shown, SearchFold(run.screen.TextEncoding, o.SearchText));
    found = false;
    if (!again) {
      searchLine.clear();
      if (o.SearchActive || o.BrowseState == StateSearch) {
        std::string_view text = o.SearchText.view();
        searchLine = "Suchtext: \"" + std::string(text.substr(0, CutToChars(run.screen.TextEncoding, text, 51))) + "\"";
        if (!o.SearchActive) {
          searchLine += " nicht gefunden!";
          o.SearchText.Clear();
        }
      }
    }
    again = false;
    ShowBlockToChoose(run, BlockLines(entry, entry.currentAlternative), BrowsePromptRows(run, searchLine));
    const std::int64_t promptMark = con.LineMark();  // the search line and the prompt begin here
    if (!searchLine.empty()) WriteLine(run.screen, searchLine);
    o.BrowseState = StateShowAgain;
    WriteBrowsePrompt(run, con);
    unsigned char key = PromptKey(run.screen, texts::kBrowseRight, texts::kBrowseRightKey);
    EraseLinesUp(run.screen, static_cast<std::uint16_t>(con.LineMark() - promptMark), 0);
    if (key == 0) {
      unsigned char scan = ReadKey(run.screen);
      std::uint64_t& cur = entry.currentAlternative;
      if (scan == kScanUp || scan == kScanDown) {
        cur = scan == kScanUp ? Previous(run, cur) : Next(run, cur);
        o.SearchActive = false;
      } else if (scan == kScanLeft || scan == kScanRight) {
        if (!o.SearchText.empty()) o.SearchActive = true;
        if (o.SearchActive) {
          cur = SearchBlocks(run, cur, scan == kScanLeft ? SearchMode::Backward : SearchMode::Forward);
          found = o.SearchActive;
        } else
          cur = scan == kScanLeft ? Previous(run, cur) : Next(run, cur);
      } else if (scan == kScanResize || TurnPage(run, scan)) {
        again = true;  // the same block again, at the new size or on its other page
      }
    } else {
      ActOnBrowseKey(run, key);
    }
    if (o.BrowseState == StateOwnText && !EnterOwnText(run, entry, entry.currentAlternative))
      o.BrowseState = StateShowAgain;
    if (o.BrowseState == StateSearch) {
      std::uint64_t lines = 0;
      ReadInputLine(run.screen, o.SearchText, 69, lines, "Suchtext: ");
      EraseLinesUp(run.screen, lines, 0);
      o.SearchActive = false;
      if (o.SearchText.empty())
        o.BrowseState = StateShowAgain;
      else
        entry.currentAlternative = SearchBlocks(run, entry.currentAlternative, SearchMode::WholeGroup);
      found = o.SearchActive;
    }
    EraseLinesUp(run.screen, o.BlockLinesShown, EraseColumn(run));
    if (o.BrowseState & StatePicks) PickWeighted(run, entry);
  } while (o.BrowseState & StateShowsAgain);
}

std::uint64_t SearchBlocks(const OutputParts& run, std::uint64_t cursor, SearchMode mode) {
  OutputState& o = run.output;
  const std::string needle = SearchFold(run.screen.TextEncoding, o.SearchText);  // folded once for the whole walk
  const std::uint64_t start = cursor;
  std::uint64_t lastMatch = NoBlock;
  bool found = false;
  if (mode == SearchMode::WholeGroup && SearchGroupInFile(run, start, needle, cursor, found)) {
    o.SearchActive = found;
    return cursor;
  }
  if (mode == SearchMode::WholeGroup) o.MatchWeightTotal = 0;
  do {
    cursor = mode == SearchMode::Forward ? Next(run, cursor) : Previous(run, cursor);
    if (BlockMatches(run, cursor, needle)) {
      if (mode == SearchMode::WholeGroup) {
        o.MatchWeightTotal += run.output.currentFile->blocks[cursor].weight();
        lastMatch = cursor;
      } else {
        found = true;
      }
    }
  } while (!found && cursor != start);
  if (mode == SearchMode::WholeGroup && lastMatch != NoBlock) {
    found = true;
    cursor = lastMatch;
  }
  o.SearchActive = found;
  return cursor;
}

}  // namespace bausatz

// The browse screen: paging through the ring of alternatives, the
// search, the random proposal, own text and skip.
#include "frame/run.h"
#include "output/ring.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

bool BlockMatches(const Run& run, const TextBlock& block) {
  const Encoding e = run.frame.TextEncoding;
  std::string needle = SearchFold(e, run.output.SearchText);
  for (const TextLine* l = block.lines; l != nullptr; l = l->next)
    if (SearchFold(e, View(l->text)).find(needle) != std::string::npos) return true;
  return false;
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
}  // namespace

void BrowseLoop(Run& run, OutputFileEntry& entry) {
  OutputState& o = run.output;
  Console& con = run.console;
  std::string searchLine;  // as shown last; a resize shows it again
  bool resized = false;
  do {
    if (o.BrowseState == StateFirst) entry.currentAlternative = o.FirstInteractiveBlock;
    WriteBlock(run, *entry.currentAlternative, true, true);
    const std::int64_t promptMark = con.LineMark();  // the search line and the prompt begin here
    if (!resized) {
      searchLine.clear();
      if (o.SearchActive || o.BrowseState == StateSearch) {
        std::string_view text = o.SearchText.view();
        searchLine = "Suchtext: \"" + std::string(text.substr(0, CutToChars(run.frame.TextEncoding, text, 51))) + "\"";
        if (!o.SearchActive) {
          searchLine += " nicht gefunden!";
          o.SearchText.Clear();
        }
      }
    }
    resized = false;
    if (!searchLine.empty()) WriteLine(run, searchLine);
    o.BrowseState = StateShowAgain;
    WriteBrowsePrompt(run);
    unsigned char key = PromptKey(run, texts::kBrowseRight, texts::kBrowseRightKey);
    EraseLinesUp(run, static_cast<std::uint16_t>(con.LineMark() - promptMark), 0);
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
      } else if (scan == kScanResize) {
        resized = true;  // the same block again, at the new size
      }
    } else {
      ActOnBrowseKey(run, key);
    }
    if (o.BrowseState == StateOwnText && !EnterOwnText(run, *entry.currentAlternative)) o.BrowseState = StateShowAgain;
    if (o.BrowseState == StateSearch) {
      WriteText(run, "Suchtext: ");
      std::uint64_t lines = 0;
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
        o.MatchWeightTotal += cursor->weight;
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

}  // namespace bausatz

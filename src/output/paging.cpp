// A block taller than the screen on the browse screen and with the
// single-block prompt: shown a page at a time, from its top, with a line
// that says how many lines follow; PgDn and PgUp turn the pages.
#include <algorithm>

#include "output/output.h"
#include "output/ring.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// The line below the page: how many lines follow and which keys turn the
// page, or that the page is the block's last.
std::string PageLine(const OutputParts& run, std::uint64_t top, std::uint64_t page, std::uint64_t total) {
  const std::uint64_t following = total - top - page;
  if (following == 0) return LocalText(run.screen, texts::kPageEnd, texts::kPageEndKey);
  return LocalText(run.screen, texts::kPageMore, texts::kPageMoreKey) + std::to_string(following) +
         (following == 1 ? LocalText(run.screen, texts::kPageLine, texts::kPageLineKey)
                         : LocalText(run.screen, texts::kPageLines, texts::kPageLinesKey)) +
         (top == 0 ? LocalText(run.screen, texts::kPageDown, texts::kPageDownKey)
                   : LocalText(run.screen, texts::kPageBoth, texts::kPageBothKey));
}

}  // namespace

void ShowBlockToChoose(const OutputParts& run, const LineRange& lines, int promptRows) {
  OutputState& o = run.output;
  const std::uint64_t total = lines.end - lines.first;
  const auto rows = static_cast<std::uint64_t>(run.screen.console.Rows());
  const auto reserved = static_cast<std::uint64_t>(std::max(promptRows, 0));
  const std::uint64_t match = o.pageMatch;
  o.pageMatch = NoPageLine;
  if (total + reserved <= rows) {
    o.pageLines = 0;
    WriteBlock(run, lines, true, true);
    return;
  }
  // The page, the line below it and the prompt fill the screen; a screen
  // too low for that shows a page of one line.
  const std::uint64_t page = rows > reserved + 1 ? rows - reserved - 1 : 1;
  o.pageLines = page;
  if (match != NoPageLine) o.pageTop = match < page ? 0 : match;
  o.pageTop = std::min(o.pageTop, total - page);
  o.BlockLinesShown = 0;
  for (std::uint64_t i = lines.first + o.pageTop; i < lines.first + o.pageTop + page; ++i) {
    SetTextAttr(run.screen, run.screen.HighlightAttr);
    ShowBlockRow(run, TabsExpanded(LineAt(run.store, lines, i)));
    ++o.BlockLinesShown;
  }
  // At the block's column too, so that it goes with the block's rows.
  ShowBlockRow(run, PageLine(run, o.pageTop, page, total));
  ++o.BlockLinesShown;
  if (o.GroupColumn == NoGroupColumn) o.RowHeight = 0;  // as the whole block's preview leaves it
}

bool TurnPage(const OutputParts& run, unsigned char scan) {
  OutputState& o = run.output;
  if (o.pageLines == 0 || (scan != kScanPgDn && scan != kScanPgUp)) return false;
  // Kept within the block when it is shown next.
  o.pageTop = scan == kScanPgDn ? o.pageTop + o.pageLines : o.pageTop - std::min(o.pageTop, o.pageLines);
  return true;
}

}  // namespace bausatz

// The summary that stays on the screen at the end of a run: what was
// written, what was left out, which mail and macro files changed.
#include "app/run.h"
#include "macros/macros.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// At most this many names on a line; the rest are counted.
constexpr std::size_t kNamesShown = 5;

void SummaryLine(Run& run, const unsigned char* label, std::uint16_t key,
                 const std::vector<const OutputFileEntry*>& files) {
  if (files.empty()) return;
  UnscrambleText(run, label, key, ToConsoleText);
  std::string names;
  for (std::size_t i = 0; i < files.size() && i < kNamesShown; ++i) {
    if (i > 0) names += ", ";
    // The file on disk: its directories as they are, its name as the header types it.
    const std::string_view typed = View(files[i]->typedName);
    names += ShownPath(run, DiskSpelling(typed, typed, run.frame.TextEncoding, LastComponent::Exact));
  }
  if (files.size() > kNamesShown) names += " +" + std::to_string(files.size() - kNamesShown);
  WriteText(run, names);
  if (files.size() > kNamesShown) UnscrambleText(run, texts::kSummaryMore, texts::kSummaryMoreKey, ToConsoleText);
  WriteLine(run, "");
}

}  // namespace

void ShowSummary(Run& run, bool mailChanged, bool macroChanged) {
  FrameState& f = run.frame;
  OutputState& o = run.output;
  if (f.ScreenOnly) return;
  const std::int64_t mark = run.console.LineMark();
  if (f.MailMode == ' ') {
    if (o.ClearFiles)
      SummaryLine(run, texts::kSummaryCleared, texts::kSummaryClearedKey, o.writtenFiles);
    else
      SummaryLine(run, texts::kSummaryWritten, texts::kSummaryWrittenKey, o.writtenFiles);
    if (!o.writtenFiles.empty()) SummaryLine(run, texts::kSummaryLeftOut, texts::kSummaryLeftOutKey, o.leftOutFiles);
  } else {
    if (mailChanged) {
      UnscrambleText(run, texts::kSummaryMail, texts::kSummaryMailKey, ToConsoleText);
      WriteLine(run, ShownMailName(run));
    }
    if (macroChanged) {
      UnscrambleText(run, texts::kSummaryMacro, texts::kSummaryMacroKey, ToConsoleText);
      WriteLine(run, ShownPath(run, MacroFileWritten(run)));
    }
  }
  f.ScreenLinesUsed += static_cast<int>(run.console.LineMark() - mark);
}

}  // namespace bausatz

// The summary that stays on the screen at the end of a run: what was
// written, what was left out, which mail and macro files changed.
#include "macros/macros.h"
#include "output/output.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// At most this many names on a line; the rest are counted.
constexpr std::size_t kNamesShown = 5;

void SummaryLine(const OutputParts& run, const unsigned char* label, std::uint16_t key,
                 const std::vector<const OutputFileEntry*>& files) {
  if (files.empty()) return;
  ShowStoredText(run.screen, label, key);
  std::string names;
  for (std::size_t i = 0; i < files.size() && i < kNamesShown; ++i) {
    if (i > 0) names += ", ";
    // The file on disk: its directories as they are, its name as the header types it.
    const std::string_view typed = View(files[i]->typedName);
    names += ShownPath(run, DiskSpelling(typed, typed, run.screen.TextEncoding, LastComponent::Exact));
  }
  if (files.size() > kNamesShown) names += " +" + std::to_string(files.size() - kNamesShown);
  WriteText(run.screen, names);
  if (files.size() > kNamesShown) ShowStoredText(run.screen, texts::kSummaryMore, texts::kSummaryMoreKey);
  WriteLine(run.screen, "");
}

}  // namespace

void ShowSummary(const OutputParts& run, bool mailChanged, bool macroChanged) {
  OutputState& o = run.output;
  if (run.options.ScreenOnly) return;
  const std::int64_t mark = run.screen.console.LineMark();
  if (run.options.MailMode == ' ') {
    if (o.ClearFiles)
      SummaryLine(run, texts::kSummaryCleared, texts::kSummaryClearedKey, o.writtenFiles);
    else
      SummaryLine(run, texts::kSummaryWritten, texts::kSummaryWrittenKey, o.writtenFiles);
    if (!o.writtenFiles.empty()) SummaryLine(run, texts::kSummaryLeftOut, texts::kSummaryLeftOutKey, o.leftOutFiles);
  } else {
    if (mailChanged) {
      ShowStoredText(run.screen, texts::kSummaryMail, texts::kSummaryMailKey);
      WriteLine(run.screen, ShownMailName(run));
    }
    if (macroChanged) {
      ShowStoredText(run.screen, texts::kSummaryMacro, texts::kSummaryMacroKey);
      WriteLine(run.screen, ShownPath(run, MacroFileWritten(run)));
    }
  }
  run.screen.ScreenLinesUsed += static_cast<int>(run.screen.console.LineMark() - mark);
}

}  // namespace bausatz

// The output phase: each selected output file gets its header line on the
// screen, one block per group, and its target written.
#include <algorithm>

#include "output/output.h"
#include "output/ring.h"
#include "texts/stored_texts.h"

namespace bausatz {

bool FileDisplayOn(const OutputParts& run, const OutputFileEntry& entry) {
  return IsInteractiveMode(run.options, entry.interactiveMark) || run.options.ScreenOnly;
}

namespace {

void WriteQuotedNote(const OutputParts& run, std::string_view text) {
  WriteText(run.screen, "\" (" + std::string(text) + ")");
}

// Whether an output file after this one is to be produced.
bool LaterTarget(const OutputParts& run, const OutputFileEntry& entry) {
  for (const OutputFileEntry* e = entry.next; e != nullptr; e = e->next)
    if (!run.options.SelectFiles || e->selected) return true;
  return false;
}

// The target of one output file: the file itself, or in mail modes the
// mail file's new contents.
void OpenTarget(const OutputParts& run, const OutputFileEntry& entry) {
  if (run.options.MailMode == ' ') {
    OpenOutputFile(run, View(entry.name), View(entry.typedName), 0666, run.screen.TextEncoding);
    if (run.report.StopFlag) return;
    run.files.OutFile.SetLineEnd(run.definitions.outputLineEnd);
    if (run.definitions.outputBom && !run.output.ClearFiles) run.files.OutFile.WriteBytes(kByteOrderMark);
    return;
  }
  OpenMergeTarget(run, !LaterTarget(run, entry));
}

}  // namespace

void ProduceOutputFiles(const OutputParts& run) {
  OutputState& o = run.output;
  if (run.options.ScreenOnly) ShowStoredLine(run.screen, texts::kScreenOnlyNotice, texts::kScreenOnlyNoticeKey);
  o.ContinueRun = true;
  o.PendingColumns.clear();
  for (OutputFileEntry* e = run.store.OutputFileList; e != nullptr; e = e->next) {
    if (run.options.SelectFiles && !e->selected) continue;
    if (run.options.AskAll) e->interactiveMark = '#';
    e->currentGroup = 0;
    if (run.options.ScreenOnly) {
      WriteLine(run.screen, "");
      WaitForKey(run.screen);
    } else {
      OpenTarget(run, *e);
    }
    if (run.report.StopFlag) break;
    bool display = FileDisplayOn(run, *e);
    const std::int64_t headerMark = run.screen.console.LineMark();  // a long header line takes more rows
    WriteText(run.screen, "\r\nDatei \"" + std::string(View(e->name)));
    if (!View(e->description).empty())
      WriteQuotedNote(run, View(e->description));
    else if (!View(e->abbreviation).empty())
      WriteQuotedNote(run, View(e->abbreviation));
    else
      WriteText(run.screen, "\"");
    WriteLine(run.screen, display ? ":" : "");
    o.FileScreenLines = static_cast<std::uint64_t>(run.screen.console.LineMark() - headerMark);
    o.RowHeight = 0;
    o.NextColumn = 0;
    o.GroupColumn = NoGroupColumn;
    o.currentFile = e;
    if (!o.ClearFiles) ProduceBlocks(run, *e);
    if (!o.ClearFiles && !run.options.ScreenOnly) FlushColumns(run);
    if (!run.options.ScreenOnly) {
      if (run.options.AskAll && o.ContinueRun) {
        GotoColumn(run.screen, 1);
        WaitForKey(run.screen);
      }
      EraseLinesUp(run.screen, o.FileScreenLines, 0);
      if (run.options.MailMode != ' ' && !CopyMailBehind(run)) break;
      std::size_t replaced = run.files.OutFile.Replaced();
      CloseOutputFile(run);
      if (replaced != 0)  // a CP437 mail file cannot hold every character of a UTF-8 run
        WriteLine(run.screen, std::to_string(replaced) +
                                  Local(run.screen, " Zeichen ohne Entsprechung in CP437 durch \"?\" ersetzt"));
      if (run.options.MailMode != ' ') ReplaceMailFile(run);
      if (!run.report.StopFlag) o.writtenFiles.push_back(e);
    }
    if (run.report.StopFlag) break;
    if (!o.ContinueRun) {
      for (const OutputFileEntry* later = e->next; later != nullptr; later = later->next)
        if (!run.options.SelectFiles || later->selected) o.leftOutFiles.push_back(later);
      break;
    }
  }
}

std::string TabsExpanded(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\t')
      shown.append(8, ' ');
    else
      shown.push_back(c);
  }
  return shown;
}

void ShowBlockRow(const OutputParts& run, std::string shown) {
  const Encoding e = run.screen.TextEncoding;
  // Laid out for 80 columns, the last kept for the "»" of a line that does
  // not fit; a narrower screen shows the row cut at its width, and whole
  // again once it is wide enough.
  const int edge = kScreenColumns - 1;
  const int c = ScreenEraseColumn(run.output.GroupColumn);
  auto room = static_cast<std::size_t>(edge - c);
  std::size_t width = DisplayWidth(e, shown);
  if (width > room) {
    shown.resize(CutToWidth(e, shown, room, &width));
    if (width < room) shown.push_back(' ');  // a wide character cut in half: a blank for its first half
    width = room;
  }
  run.screen.console.WriteRow(shown, c + 1, width == room, RowEdge::Block);
  RestoreTextAttr(run.screen);
  WriteLine(run.screen, "");
}

void WriteBlock(const OutputParts& run, const LineRange& lines, bool preview, bool emit) {
  OutputState& o = run.output;
  const StoreState& store = run.store;
  Screen& screen = run.screen;
  LineWriter& out = run.files.OutFile;
  const bool screenOnly = run.options.ScreenOnly;
  o.BlockLinesShown = 0;
  if (!preview) o.NextColumn = 0;
  bool display = preview || FileDisplayOn(run, *o.currentFile);
  for (std::uint64_t i = lines.first; i < lines.end; ++i) {
    std::string_view text = LineAt(store, lines, i);
    bool last = i + 1 == lines.end;
    if (display) {
      if (emit) {
        ++o.BlockLinesShown;
        if (preview)
          SetTextAttr(screen, screen.HighlightAttr);
        else
          ++o.FileScreenLines;
        ShowBlockRow(run, TabsExpanded(text));
      }
      if (last) {
        if (o.GroupColumn == NoGroupColumn) {
          o.RowHeight = 0;
        } else if (o.BlockLinesShown < o.RowHeight) {
          while (o.BlockLinesShown < o.RowHeight) {
            WriteLine(screen, "");
            ++o.BlockLinesShown;
            if (!preview) ++o.FileScreenLines;
          }
        } else if (!preview && o.BlockLinesShown > o.RowHeight) {
          o.RowHeight = o.BlockLinesShown;
        }
      }
    }
    if (!preview) {
      if (emit) o.NextColumn = std::max<std::uint64_t>(o.NextColumn, DisplayWidth(screen.TextEncoding, text));
      if (!screenOnly) {
        if (o.GroupColumn == NoGroupColumn) {
          FlushColumns(run);
          if (emit) out.WriteLine(text);
        } else if (emit && last) {
          o.PendingColumns.push_back({lines, o.GroupColumn});
        }
      }
    }
  }
}

}  // namespace bausatz

// The output phase: each selected output file gets its header line on the
// screen, one block per group, and its target written.
#include <fstream>
#include <iterator>

#include "frame/run.h"
#include "output/ring.h"
#include "texts/stored_texts.h"

namespace bausatz {

bool FileDisplayOn(const Run& run, const OutputFileEntry& entry) {
  return IsInteractiveMode(run, entry.interactiveMark) || run.frame.ScreenOnly;
}

namespace {

void WriteQuotedNote(Run& run, std::string_view text) { WriteText(run, "\" (" + std::string(text) + ")"); }

// The mail file's bytes as an append would find them: cut at a Ctrl-Z
// among its last 128 bytes.
std::string MailFileBytes(const Run& run) {
  std::ifstream in(MailContentsPath(run), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t from = bytes.size() > 128 ? bytes.size() - 128 : 0;
  std::size_t mark = bytes.find('\x1A', from);
  if (mark != std::string::npos) bytes.resize(mark);
  return bytes;
}

// The target of one output file. A mail file is never written in place:
// its new contents go to the temporary file, which takes its place once
// complete.
void OpenTarget(Run& run, const OutputFileEntry& entry) {
  FrameState& f = run.frame;
  if (f.MailMode == ' ') {
    OpenOutputFile(run, View(entry.name), false, View(entry.typedName));
    return;
  }
  // A mail file that lost all its lines with its header keeps the line end
  // it had before.
  std::string lineEnd = run.macros.mailLineEnd.empty() ? FirstLineEnd(f.MailFileName) : run.macros.mailLineEnd;
  run.macros.mailLineEnd = lineEnd;
  OpenTemporaryFile(run);
  if (f.StopFlag) return;
  f.OutFile.SetLineEnd(lineEnd);
  if (!f.PrependToMail) f.OutFile.WriteBytes(MailFileBytes(run));
}

// Behind the new text, the mail file's old lines, each whole.
void CopyMailBehind(Run& run) {
  FrameState& f = run.frame;
  if (!f.mailBase.empty()) {
    f.InFile.OpenPath(f.mailBase);
    f.inFileName = f.MailFileName;
  } else if (!OpenInputFile(run, f.MailFileName, "Mail-Datei")) {
    return;
  }
  std::string line, ending;
  while (f.InFile.ReadRawLine(line, ending)) f.OutFile.WriteLine(line);
  CloseInputFile(run);
}

}  // namespace

void ProduceOutputFiles(Run& run) {
  FrameState& f = run.frame;
  OutputState& o = run.output;
  if (f.ScreenOnly) UnscrambleText(run, texts::kScreenOnlyNotice, texts::kScreenOnlyNoticeKey, ToConsoleLine);
  o.ContinueRun = true;
  o.PendingColumns.clear();
  for (OutputFileEntry* e = run.store.OutputFileList; e != nullptr; e = e->next) {
    if (f.SelectFiles && !e->selected) continue;
    if (f.AskAll) e->interactiveMark = '#';
    e->currentGroup = e->firstGroup;
    if (f.ScreenOnly) {
      WriteLine(run, "");
      WaitForKey(run);
    } else {
      OpenTarget(run, *e);
    }
    if (f.StopFlag) break;
    bool display = FileDisplayOn(run, *e);
    WriteText(run, "\r\nDatei \"" + std::string(View(e->name)));
    if (!View(e->description).empty())
      WriteQuotedNote(run, View(e->description));
    else if (!View(e->abbreviation).empty())
      WriteQuotedNote(run, View(e->abbreviation));
    else
      WriteText(run, "\"");
    WriteLine(run, display ? ":" : "");
    o.FileScreenLines = 2;
    o.RowHeight = 0;
    o.NextColumn = 0;
    o.GroupColumn = NoGroupColumn;
    o.currentFile = e;
    if (!o.ClearFiles) ProduceBlocks(run, *e);
    if (!o.ClearFiles && !f.ScreenOnly) FlushColumns(run);
    if (!f.ScreenOnly) {
      if (f.AskAll && o.ContinueRun) {
        GotoColumn(run, 1);
        WaitForKey(run);
      }
      EraseLinesUp(run, o.FileScreenLines, 0);
      if (f.MailMode != ' ' && f.PrependToMail) CopyMailBehind(run);
      CloseOutputFile(run);
      if (f.MailMode != ' ') ReplaceMailFile(run);
    }
    if (!o.ContinueRun || f.StopFlag) break;
  }
}

void WriteBlock(Run& run, const TextBlock& block, bool preview, bool emit) {
  FrameState& f = run.frame;
  OutputState& o = run.output;
  o.BlockLinesShown = 0;
  if (!preview) o.NextColumn = 0;
  bool display = preview || FileDisplayOn(run, *o.currentFile);
  for (const TextLine* l = block.lines; l != nullptr; l = l->next) {
    std::string_view text = View(l->text);
    bool last = l->next == nullptr;
    if (display) {
      if (emit) {
        ++o.BlockLinesShown;
        if (preview)
          SetTextAttr(run, f.HighlightAttr);
        else
          ++o.FileScreenLines;
        std::string shown;
        for (char c : text) {
          if (c == '\t')
            shown.append(8, ' ');
          else
            shown.push_back(c);
        }
        int c = ScreenEraseColumn(o.GroupColumn);  // past the screen: 79, with nothing shown
        if (shown.size() > static_cast<std::size_t>(79 - c)) shown.resize(static_cast<std::size_t>(79 - c));
        GotoColumn(run, c + 1);
        WriteText(run, shown);
        RestoreTextAttr(run);
        if (run.console.WhereX() == 80)
          WriteText(run, "\xAF");
        else
          WriteLine(run, "");
      }
      if (last) {
        if (o.GroupColumn == NoGroupColumn) {
          o.RowHeight = 0;
        } else if (o.BlockLinesShown < o.RowHeight) {
          while (o.BlockLinesShown < o.RowHeight) {
            WriteLine(run, "");
            ++o.BlockLinesShown;
            if (!preview) ++o.FileScreenLines;
          }
        } else if (!preview && o.BlockLinesShown > o.RowHeight) {
          o.RowHeight = o.BlockLinesShown;
        }
      }
    }
    if (!preview) {
      if (emit && text.size() > o.NextColumn) o.NextColumn = text.size();
      if (!f.ScreenOnly) {
        if (o.GroupColumn == NoGroupColumn) {
          FlushColumns(run);
          if (emit) f.OutFile.WriteLine(text);
        } else if (emit && last) {
          o.PendingColumns.push_back({&block, o.GroupColumn});
        }
      }
    }
  }
}

}  // namespace bausatz

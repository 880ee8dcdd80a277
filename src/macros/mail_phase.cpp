// The mail-file phase: the status lines, the header of the mail file moved
// into the macro file, and the mail file rewritten without it.
#include "frame/run.h"
#include "platform/data_dir.h"
#include "texts/stored_texts.h"

namespace bausatz {

std::string MacroFileName(const Run& run) { return run.frame.ProgDir + run.frame.ProgName + ".MAK"; }

bool ReadHeaderLine(Run& run, bool wordOption) {
  FrameState& f = run.frame;
  MacroState& m = run.macros;
  std::string ending;
  f.InFile.ReadRawLine(m.rawLine, ending);
  if (m.atFirstLine && StartsWithBom(m.rawLine)) {
    m.rawLine.erase(0, kByteOrderMark.size());  // it goes back to the very start of the file it came from
    m.readBom = true;
    m.readEncoding = FileEncoding::Utf8;
  }
  m.atFirstLine = false;
  if (m.readEncoding == FileEncoding::Undecided) m.readEncoding = DecideEncoding(m.rawLine);
  Str255& line = f.CurrentLine;
  line = m.rawLine;
  std::size_t lead = 0;
  while (lead < line.size() && line[lead] == ' ') ++lead;
  line.Erase(0, lead);
  std::size_t trail = 0;
  while (trail < line.size() && line[line.size() - 1 - trail] == ' ') ++trail;
  line.Truncate(line.size() - trail);
  m.LeadingBlanks = static_cast<std::uint8_t>(lead);
  m.TrailingBlanks = static_cast<std::uint8_t>(trail);
  if (m.HeaderState != AwaitKeyword) return true;
  UnscrambleText(run, texts::kHeaderKeyword, texts::kHeaderKeywordKey, ToBadOptionsText);
  if (UpcaseGerman(line.view().substr(0, 7)) == f.BadOptionsText.view()) {
    m.HeaderState = InHeader;
    if (wordOption) {
      run.definitions.TokenPos = 8;
      if (NextToken(run, -2)) {  // an unclosed quote is an error of the macro file's line
        NewHeapString(run, m.MailHeaderWord, run.definitions.Token);
        m.FileChoicePending = false;
      }
    }
  } else {
    m.HeaderState = NoHeader;
  }
  return false;
}

void StartHeaderFile(MacroState& m) {
  m.atFirstLine = true;
  m.readBom = false;
  m.readEncoding = FileEncoding::Undecided;
}

void GenerateMacroFile(Run& run) {
  FrameState& f = run.frame;
  MacroState& m = run.macros;
  m.HeaderState = AwaitKeyword;
  StartHeaderFile(m);
  bool macroBom = false;  // the macro file takes the mail file's BOM
  int error = 0;
  m.mailLineEnd = MailFileLineEnd(run, error);
  if (error != 0) {
    f.InFile.Close();
    ReportMailReadFailure(run, error);
    return;
  }
  OpenMacroFile(run);
  if (!f.StopFlag) {
    while (!f.InFile.AtEnd() && m.HeaderState >= AwaitKeyword) {
      bool notExamined = ReadHeaderLine(run, false);
      if (notExamined && m.HeaderState == InHeader && (f.CurrentLine.empty() || f.CurrentLine[0] != '%')) {
        CloseOutputFile(run);  // the macro file is complete
        if (!f.StopFlag) OpenTemporaryFile(run);
        if (f.StopFlag) {
          m.HeaderState = Failed;
        } else {
          m.HeaderState = AfterHeader;
          f.OutFile.SetLineEnd(m.mailLineEnd);
          if (m.readBom) f.OutFile.WriteBytes(kByteOrderMark);
        }
      }
      if (m.HeaderState == InHeader && m.readBom && !macroBom) {
        f.OutFile.WriteBytes(kByteOrderMark);
        macroBom = true;
      }
      if (m.HeaderState == InHeader) f.OutFile.WriteLine(f.CurrentLine);
      if (m.HeaderState == AfterHeader) f.OutFile.WriteRawLine(m.rawLine);  // whole, with its blanks
    }
  }
  CloseInputFile(run);
  m.mailEncoding = m.readEncoding;
  m.mailBom = m.readBom;
  if (f.StopFlag) return;  // what was begun is rolled back at the end of the run
  CloseOutputFile(run);
  if (f.StopFlag) return;
  if (m.HeaderState == InHeader) {
    // The whole mail file was header: it becomes empty (but for its BOM),
    // by way of a temporary file put in its place.
    OpenTemporaryFile(run);
    if (!f.StopFlag && m.readBom) f.OutFile.WriteBytes(kByteOrderMark);
    if (!f.StopFlag) CloseOutputFile(run);
    if (!f.StopFlag) KeepMailBase(run);
  } else if (m.HeaderState == AfterHeader) {
    KeepMailBase(run);
  }
}

void RunMailPhase(Run& run) {
  FrameState& f = run.frame;
  std::string_view name = f.MailFileName;
  if (name.size() >= 4 && UpcaseGerman(name.substr(name.size() - 4)) == ".XPS") {
    UnscrambleText(run, texts::kXpsNotice, texts::kXpsNoticeKey, ToConsoleLine);
    f.MailMode = 'X';
    return;
  }
  run.macros.FileChoicePending = true;
  if (f.MailMode != 'Z') MakeDirectories(DiskPath(f.ProgDir));  // a failure shows when the macro file is opened
  if (!LockMailFiles(run, MacroFileName(run))) return;
  if (!OpenInputFile(run, f.MailFileName, "Mail-Datei", EndMark::TrailingRun, &f.MailFileSpelling)) return;
  const std::int64_t captionMark = run.console.LineMark();  // a narrow screen wraps the caption
  UnscrambleText(run, texts::kMailModeCaption, texts::kMailModeCaptionKey, ToConsoleText);
  WriteText(run, std::string(1, f.MailMode) + ": ");
  if (f.MailMode == 'X' || f.MailMode == 'Y')
    UnscrambleText(run, texts::kMailGenerate, texts::kMailGenerateKey, ToConsoleText);
  if (f.MailMode == 'Y' || f.MailMode == 'Z')
    UnscrambleText(run, texts::kMailMerge, texts::kMailMergeKey, ToConsoleText);
  WriteLine(run, "");
  f.ScreenLinesUsed += static_cast<int>(run.console.LineMark() - captionMark);
  std::string shown = "Mail-Datei: " + f.MailFileName;
  WriteLine(run, shown);
  f.ScreenLinesUsed += ScreenRowsOf(run, shown.size());
  bool header = true;  // mode Z: the macro file is only read
  if (f.MailMode == 'Z') {
    CloseInputFile(run);
  } else {
    GenerateMacroFile(run);
    header = run.macros.HeaderState == InHeader || run.macros.HeaderState == AfterHeader;
  }
  // A mail file without a header never changes the macro file; mode Y
  // reads what it made of it all the same: nothing.
  if (f.MailMode != 'X') ReadMacroFile(run);
  if (!header) f.macroFile.Rollback();
}

}  // namespace bausatz

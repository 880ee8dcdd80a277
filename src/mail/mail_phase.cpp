// The mail-file phase: the status lines, the header of the mail file moved
// into the macro file, and the mail file rewritten without it.
#include <cctype>
#include <string>
#include <vector>

#include "mail/mail.h"
#include "platform/data_dir.h"
#include "texts/stored_texts.h"

namespace bausatz {

void GenerateMacroFile(const MailParts& run) {
  MacroState& m = run.macros;
  m.HeaderState = AwaitKeyword;
  StartHeaderFile(m);
  bool macroBom = false;  // the macro file takes the mail file's BOM
  int error = 0;
  run.mail.lineEnd = MailFileLineEnd(run, error);
  if (error != 0) {
    run.files.InFile.Close();
    ReportMailReadFailure(run, error);
    return;
  }
  OpenMacroFile(run);
  // The mail program's header block in front of the keyword line: it
  // stays as it is, at the top of the mail file.
  std::vector<std::string> fieldBlock;
  // The new mail file begins: its BOM, then the header block.
  auto startMail = [&] {
    OpenTemporaryFile(run);
    if (run.report.StopFlag) return;
    run.files.OutFile.SetLineEnd(run.mail.lineEnd);
    if (m.readBom) run.files.OutFile.WriteBytes(kByteOrderMark);
    for (const std::string& field : fieldBlock) run.files.OutFile.WriteRawLine(field);
  };
  bool dropEmptyLine = false;  // one empty line right after the header goes with it
  m.cutLines = {};
  std::uint64_t lineNo = 0;  // of the mail file, for the report of cut lines
  if (!run.report.StopFlag) {
    while (!run.files.InFile.AtEnd() && m.HeaderState >= AwaitKeyword) {
      const bool atFirst = m.atFirstLine;
      bool notExamined = ReadHeaderLine(run, false, true);
      ++lineNo;
      if (m.HeaderState == NoHeader && atFirst && IsHeaderField(m.rawLine)) m.HeaderState = InFieldBlock;
      if (m.HeaderState == InFieldBlock) {
        fieldBlock.push_back(m.rawLine);
        if (m.rawLine.empty()) m.HeaderState = AwaitKeyword;  // the keyword line is the next
        continue;
      }
      if (notExamined && m.HeaderState == InHeader && (m.headerLine.empty() || m.headerLine[0] != '%')) {
        CloseOutputFile(run);  // the macro file is complete
        if (!run.report.StopFlag) startMail();
        m.HeaderState = run.report.StopFlag ? Failed : AfterHeader;
        dropEmptyLine = m.headerLine.empty();
      }
      if (m.HeaderState == InHeader && m.readBom && !macroBom) {
        run.files.OutFile.WriteBytes(kByteOrderMark);
        macroBom = true;
      }
      if (m.HeaderState == InHeader) {
        run.files.OutFile.WriteLine(m.headerLine);
        if (m.headerLineCut) m.cutLines.Note(lineNo);
      }
      if (m.HeaderState == AfterHeader && !dropEmptyLine)
        run.files.OutFile.WriteRawLine(m.rawLine);  // whole, with its blanks
      dropEmptyLine = false;
    }
  }
  CloseInputFile(run);
  ReportCutLines(run.report, m.cutLines, " der Mail-Datei");
  // What the header lines' reader found of the mail file.
  run.mail.encoding = m.readEncoding;
  run.mail.bom = m.readBom;
  if (run.report.StopFlag) return;  // what was begun is rolled back at the end of the run
  CloseOutputFile(run);
  if (run.report.StopFlag) return;
  if (m.HeaderState == InHeader) {
    // The whole mail file was header: it becomes empty (but for its BOM and
    // the mail program's header block), by way of a temporary file put in
    // its place.
    startMail();
    if (!run.report.StopFlag) CloseOutputFile(run);
    if (!run.report.StopFlag) KeepMailBase(run);
  } else if (m.HeaderState == AfterHeader) {
    KeepMailBase(run);
  }
}

void RunMailPhase(const MailParts& run) {
  std::string_view name = run.names.mail.name;
  if (name.size() >= 4 && UpcaseGerman(name.substr(name.size() - 4)) == ".XPS") {
    ShowStoredLine(run.screen, texts::kXpsNotice, texts::kXpsNoticeKey);
    run.options.MailMode = 'X';
    return;
  }
  run.macros.FileChoicePending = true;
  if (run.options.MailMode != 'Z')
    MakeDirectories(DiskPath(run.names.ProgDir));  // a failure shows when the macro file is opened
  if (!LockMailFiles(run, MacroFileName(run))) return;
  if (!OpenInputFile(run, run.names.mail, "Mail-Datei", EndMark::TrailingRun)) return;
  const std::int64_t captionMark = run.screen.console.LineMark();  // a narrow screen wraps the caption
  ShowStoredText(run.screen, texts::kMailModeCaption, texts::kMailModeCaptionKey);
  WriteText(run.screen, std::string(1, run.options.MailMode) + ": ");
  if (run.options.MailMode == 'X' || run.options.MailMode == 'Y')
    ShowStoredText(run.screen, texts::kMailGenerate, texts::kMailGenerateKey);
  if (run.options.MailMode == 'Y' || run.options.MailMode == 'Z')
    ShowStoredText(run.screen, texts::kMailMerge, texts::kMailMergeKey);
  WriteLine(run.screen, "");
  run.screen.ScreenLinesUsed += static_cast<int>(run.screen.console.LineMark() - captionMark);
  std::string shown = "Mail-Datei: " + ShownMailName(run);
  run.screen.ScreenLinesUsed += WriteLineRows(run.screen, shown);
  bool header = true;  // mode Z: the macro file is only read
  if (run.options.MailMode == 'Z') {
    CloseInputFile(run);
  } else {
    GenerateMacroFile(run);
    header = run.macros.HeaderState == InHeader || run.macros.HeaderState == AfterHeader;
  }
  // A mail file without a header never changes the macro file; mode Y
  // reads what it made of it all the same: nothing.
  if (run.options.MailMode != 'X' && !ReadMacroFile(run)) run.options.MailMode = 'X';
  if (!header) run.macros.macroFile.Rollback();
}

}  // namespace bausatz

// The mail-file phase: the status lines, the header of the mail file moved
// into the macro file, and the mail file rewritten without it.
#include <cctype>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/data_dir.h"
#include "texts/stored_texts.h"

namespace bausatz {

std::string MacroFileName(const Run& run) { return run.frame.ProgDir + run.frame.ProgName + ".MAK"; }

std::string MacroFileWritten(Run& run) {
  return DiskPath(MacroFileName(run), &run.frame.listings, Encoding::Cp437, LastComponent::Exact);
}

bool IsHeaderField(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && (std::isalnum(static_cast<unsigned char>(line[n])) != 0 || line[n] == '-')) ++n;
  return n > 0 && n < line.size() && line[n] == ':';
}

namespace {

// Whether the stripped line begins with the keyword (with wholeWord: as a
// word of its own); the keyword is left in BadOptionsText.
bool KeywordAt(Run& run, std::string_view line, bool wholeWord) {
  UnscrambleText(run, texts::kHeaderKeyword, texts::kHeaderKeywordKey, ToBadOptionsText);
  const bool wordEnds = line.size() <= 7 || line[7] == ' ' || line[7] == '\t' || line[7] == ':';
  return UpcaseGerman(line.substr(0, 7)) == run.frame.BadOptionsText.view() && (wordEnds || !wholeWord);
}

}  // namespace

bool IsMailKeywordLine(Run& run, std::string_view line) {
  std::size_t lead = line.find_first_not_of(' ');
  if (lead == std::string_view::npos) return false;
  line.remove_prefix(lead);
  return KeywordAt(run, line.substr(0, line.find_last_not_of(' ') + 1), true);
}

bool ReadHeaderLine(Run& run, bool wordOption, bool wholeWord) {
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
  const std::string_view raw = m.rawLine;
  std::size_t lead = 0;
  while (lead < raw.size() && raw[lead] == ' ') ++lead;
  std::size_t trail = 0;
  while (trail < raw.size() - lead && raw[raw.size() - 1 - trail] == ' ') ++trail;
  std::string& line = m.headerLine;
  line.assign(raw.substr(lead, raw.size() - lead - trail));
  m.headerLineCut = line.size() > kLineBytes;
  if (m.headerLineCut) line.resize(CutToBytes(EncodingOf(m.readEncoding, Encoding::Cp437), line, kLineBytes));
  m.LeadingBlanks = lead;
  m.TrailingBlanks = trail;
  if (m.HeaderState != AwaitKeyword) return true;
  if (KeywordAt(run, line, wholeWord)) {
    m.HeaderState = InHeader;
    if (wordOption) {
      run.definitions.tokenLine = line;
      run.definitions.TokenPos = 8;
      if (NextToken(run, -2)) {  // an unclosed quote is an error of the macro file's line
        NewHeapString(run.store, m.MailHeaderWord, run.definitions.Token);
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
  // The mail program's header block in front of the keyword line: it
  // stays as it is, at the top of the mail file.
  std::vector<std::string> fieldBlock;
  // The new mail file begins: its BOM, then the header block.
  auto startMail = [&] {
    OpenTemporaryFile(run);
    if (f.StopFlag) return;
    f.OutFile.SetLineEnd(m.mailLineEnd);
    if (m.readBom) f.OutFile.WriteBytes(kByteOrderMark);
    for (const std::string& field : fieldBlock) f.OutFile.WriteRawLine(field);
  };
  bool dropEmptyLine = false;  // one empty line right after the header goes with it
  m.cutLines = {};
  std::uint64_t lineNo = 0;  // of the mail file, for the report of cut lines
  if (!f.StopFlag) {
    while (!f.InFile.AtEnd() && m.HeaderState >= AwaitKeyword) {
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
        if (!f.StopFlag) startMail();
        m.HeaderState = f.StopFlag ? Failed : AfterHeader;
        dropEmptyLine = m.headerLine.empty();
      }
      if (m.HeaderState == InHeader && m.readBom && !macroBom) {
        f.OutFile.WriteBytes(kByteOrderMark);
        macroBom = true;
      }
      if (m.HeaderState == InHeader) {
        f.OutFile.WriteLine(m.headerLine);
        if (m.headerLineCut) m.cutLines.Note(lineNo);
      }
      if (m.HeaderState == AfterHeader && !dropEmptyLine) f.OutFile.WriteRawLine(m.rawLine);  // whole, with its blanks
      dropEmptyLine = false;
    }
  }
  CloseInputFile(run);
  ReportCutLines(run, m.cutLines, " der Mail-Datei");
  m.mailEncoding = m.readEncoding;
  m.mailBom = m.readBom;
  if (f.StopFlag) return;  // what was begun is rolled back at the end of the run
  CloseOutputFile(run);
  if (f.StopFlag) return;
  if (m.HeaderState == InHeader) {
    // The whole mail file was header: it becomes empty (but for its BOM and
    // the mail program's header block), by way of a temporary file put in
    // its place.
    startMail();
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
  std::string shown = "Mail-Datei: " + ShownMailName(run);
  f.ScreenLinesUsed += WriteLineRows(run, shown);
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

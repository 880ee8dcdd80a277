// The macro file: the keyword line with the header word, and the macro
// definitions with their checks.
#include "macros/macros.h"
#include "texts/stored_texts.h"

namespace bausatz {

std::string MacroFileWritten(const MacroParts& run) {
  return DiskPath(MacroFileName(run), &run.files.listings, Encoding::Cp437, LastComponent::Exact);
}

std::string MacroFileName(const MacroParts& run) { return run.names.ProgDir + run.names.ProgName + ".MAK"; }

std::string MacroContentsPath(const MacroParts& run, std::string_view name) {
  std::string waiting = run.macros.macroFile.ContentsPath();
  return !waiting.empty() ? waiting : DiskPath(name);
}

void OpenMacroFile(const MacroParts& run) {
  // A new macro file is the user's alone: it holds names and addresses.
  OpenOutputFile(run, MacroFileName(run), {}, 0600);
  run.files.outWaitsIn = &run.macros.macroFile;
}

namespace {

// One definition line: checked, and stored behind a byte that holds the
// length of "%" and the name. A name too long for that byte makes the line
// no definition.
void CheckDefinition(const MacroParts& run) {
  MacroState& m = run.macros;
  std::string& line = m.headerLine;
  std::size_t p = line.find('=');  // 1-based below; 0 for none
  p = p == std::string::npos ? 0 : p + 1;
  std::size_t blanks = 0;  // the blanks in front of the "=", taken out at once
  while (p > blanks + 1 && line[p - 2 - blanks] == ' ') ++blanks;
  if (blanks > 0) line.erase(p - 1 - blanks, blanks);
  p -= blanks;
  bool valid = line.size() > 0 && line[0] == '%' && p > 2 && p - 1 <= 255;
  for (std::size_t i = 2; valid && i <= p + 1 && i <= line.size(); ++i)
    if (line[i - 1] == ' ') valid = false;
  if (!valid) {
    ReportError(run.report, -2, "");
    ShowStoredLine(run.screen, texts::kMacroLineInvalid, texts::kMacroLineInvalidKey);
    m.HeaderState = Failed;
    return;
  }
  std::string_view name = std::string_view(line).substr(0, p - 1);
  for (int i = 1; i <= PlaceholderCount; ++i) {
    if (name == PlaceholderName(run, i)) {
      ReportError(run.report, -2, "");
      ShowStoredLine(run.screen, texts::kMacroNameReserved, texts::kMacroNameReservedKey);
      m.HeaderState = Failed;
    }
  }
  if (run.report.StopFlag) return;
  std::string text(1, static_cast<char>(p - 1));
  text += line;
  if (text.size() > kLineBytes) {  // the length byte in front takes one of the line's bytes
    text.resize(CutToBytes(EncodingOf(m.readEncoding, Encoding::Cp437), text, kLineBytes));
    m.cutLines.Note(run.report.LineNo);
  }
  AppendLine(run.store, m.MacroList, m.MacroCursor, text);
  m.macroLines.push_back(run.report.LineNo);
}

}  // namespace

bool ReadMacroFile(const MacroParts& run) {
  MacroState& m = run.macros;
  // The macro file holds what the mail file's header held, 1A bytes too.
  // In mode Y the macro file as this run made it, before it is in place.
  const std::string name = MacroFileName(run);
  if (!OpenInputFile(run, name, "Makrodatei", EndMark::TrailingRun, MacroContentsPath(run, name))) return true;
  m.HeaderState = AwaitKeyword;
  StartHeaderFile(m);
  run.report.LineNo = 0;
  m.cutLines = {};
  while (!run.files.InFile.AtEnd() && (m.HeaderState == AwaitKeyword || m.HeaderState == InHeader)) {
    ++run.report.LineNo;
    bool notExamined = ReadHeaderLine(run, true);
    if (m.headerLineCut && m.HeaderState == InHeader)
      m.cutLines.Note(run.report.LineNo);  // the keyword line or a definition
    if (!notExamined && m.headerLine.empty()) m.HeaderState = AwaitKeyword;
    if (notExamined && m.HeaderState == InHeader && !m.headerLine.empty()) CheckDefinition(run);
  }
  m.macroEncoding = m.wordEncoding = m.readEncoding;
  CloseInputFile(run);
  ReportCutLines(run.report, m.cutLines, " der Makrodatei");
  if (m.HeaderState == NoHeader || m.HeaderState == AwaitKeyword) {
    ShowStoredLine(run.screen, texts::kMacroNoHeader, texts::kMacroNoHeaderKey);
    return false;
  }
  return true;
}

}  // namespace bausatz

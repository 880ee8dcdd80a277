// The macro file: the keyword line with the header word, and the macro
// definitions with their checks.
#include "frame/run.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

void CheckDefinition(Run& run) {
  FrameState& f = run.frame;
  MacroState& m = run.macros;
  Str255& line = f.CurrentLine;
  std::size_t p = line.view().find('=');  // 1-based below; 0 for none
  p = p == std::string_view::npos ? 0 : p + 1;
  while (p > 1 && line[p - 2] == ' ') {
    line.Erase(p - 2, 1);
    --p;
  }
  bool valid = line.size() > 0 && line[0] == '%' && p > 2;
  for (std::size_t i = 2; valid && i <= p + 1 && i <= line.size(); ++i)
    if (line[i - 1] == ' ') valid = false;
  if (!valid) {
    ReportError(run, -2, "");
    UnscrambleText(run, texts::kMacroLineInvalid, texts::kMacroLineInvalidKey, ToConsoleLine);
    m.HeaderState = Failed;
    return;
  }
  std::string_view name = line.view().substr(0, p - 1);
  for (int i = 1; i <= PlaceholderCount; ++i) {
    if (name == PlaceholderName(run, i)) {
      ReportError(run, -2, "");
      UnscrambleText(run, texts::kMacroNameReserved, texts::kMacroNameReservedKey, ToConsoleLine);
      m.HeaderState = Failed;
    }
  }
  if (f.StopFlag) return;
  line.Insert(0, std::string(1, static_cast<char>(p - 1)));
  AppendLine(run, m.MacroList, m.MacroCursor, line);
}

}  // namespace

void ReadMacroFile(Run& run) {
  FrameState& f = run.frame;
  MacroState& m = run.macros;
  // The macro file holds what the mail file's header held, 1A bytes too.
  // In mode Y the macro file as this run made it, before it is in place.
  const std::string name = MacroFileName(run);
  if (!OpenInputFile(run, name, "Makrodatei", EndMark::TrailingRun, nullptr, MacroContentsPath(run, name))) return;
  m.HeaderState = AwaitKeyword;
  StartHeaderFile(m);
  f.LineNo = 0;
  while (!f.InFile.AtEnd() && (m.HeaderState == AwaitKeyword || m.HeaderState == InHeader)) {
    ++f.LineNo;
    bool notExamined = ReadHeaderLine(run, true);
    if (!notExamined && f.CurrentLine.empty()) m.HeaderState = AwaitKeyword;
    if (notExamined && m.HeaderState == InHeader && !f.CurrentLine.empty()) CheckDefinition(run);
  }
  m.macroEncoding = m.wordEncoding = m.readEncoding;
  CloseInputFile(run);
  if (m.HeaderState == NoHeader || m.HeaderState == AwaitKeyword) {
    f.MailMode = 'X';
    UnscrambleText(run, texts::kMacroNoHeader, texts::kMacroNoHeaderKey, ToConsoleLine);
  }
}

}  // namespace bausatz

// The run's encoding: decided once from the definition file, and set on
// every part of the run that counts, shows or compares text.
#include <utility>
#include <vector>

#include "app/run.h"

namespace bausatz {

namespace {

// The macro list and the header word, read before the run's encoding was
// known, in the run's encoding: a new list, so that nothing made for the
// old one stays in use.
void ConvertMacros(Run& run) {
  MacroState& m = run.macros;
  Encoding to = run.screen.TextEncoding;
  Encoding macros = EncodingOf(m.macroEncoding, to);
  if (macros != to && m.MacroList != nullptr) {
    TextLine* head = nullptr;
    TextLine* tail = nullptr;
    CutLines cut;                      // definitions the conversion made too long
    std::vector<std::uint64_t> lines;  // the macro file's line of each one kept
    std::uint64_t place = 0;           // in the old list
    for (const TextLine* l = m.MacroList; l != nullptr; l = l->next, ++place) {
      const std::uint64_t lineNo = place < m.macroLines.size() ? m.macroLines[place] : 0;
      std::string_view text = View(l->text);
      std::size_t n = static_cast<unsigned char>(text[0]);
      std::string name = ConvertText(text.substr(1, n), macros, to);
      std::string rest = ConvertText(text.substr(1 + n), macros, to);
      if (name.size() > 255) continue;  // a name that no longer fits its length byte names nothing
      std::string line = std::string(1, static_cast<char>(name.size())) + name + rest;
      if (line.size() > kLineBytes) {
        line.resize(CutToBytes(to, line, kLineBytes));
        cut.Note(lineNo);
      }
      AppendLine(run.store, head, tail, line);
      lines.push_back(lineNo);
    }
    m.macroLines = std::move(lines);
    m.MacroList = head;
    m.MacroCursor = tail;
    ReportCutLines(run.report, cut, " der Makrodatei");
  }
  Encoding word = EncodingOf(m.wordEncoding, to);
  if (word != to && m.MailHeaderWord != nullptr) {
    Str79 converted(ConvertText(View(m.MailHeaderWord), word, to), to);
    NewHeapString(run.store, m.MailHeaderWord, converted);
  }
}

// The encoding of a run whose definition file is pure ASCII: an option,
// else the mail file's, else the macro file's, else the locale's.
Encoding AsciiRunEncoding(Run& run) {
  MacroState& m = run.macros;
  if (run.options.ForceUtf8) return Encoding::Utf8;
  if (run.options.ForceCp437) return Encoding::Cp437;
  if (run.options.MailMode == 'Y' || run.options.MailMode == 'Z') {
    const FileEncoding mail = MailEncoding(run);
    if (mail == FileEncoding::Utf8 || mail == FileEncoding::Cp437) return EncodingOf(mail, Encoding::Cp437);
    if (m.macroEncoding == FileEncoding::Utf8 || m.macroEncoding == FileEncoding::Cp437)
      return EncodingOf(m.macroEncoding, Encoding::Cp437);
  }
  return run.setup.localeUtf8 ? Encoding::Utf8 : Encoding::Cp437;
}

}  // namespace

void EncodingDecision::SetRunTo(FileEncoding found) {
  Run& run = run_;
  run.screen.TextEncoding = found == FileEncoding::Utf8    ? Encoding::Utf8
                            : found == FileEncoding::Cp437 ? Encoding::Cp437
                                                           : AsciiRunEncoding(run);
  if (run.screen.TextEncoding == Encoding::Utf8) {
    run.definitions.outputBom = run.files.InFile.StartedWithBom();
    // The token cuts by characters from now on; the search text takes the
    // run's encoding when it is typed, and the list of unknown options was
    // shown at start-up.
    run.definitions.tokens.Token.SetEncoding(Encoding::Utf8);
    run.console.SetEncoding(Encoding::Utf8);
  }
  ConvertMacros(run);
}

}  // namespace bausatz

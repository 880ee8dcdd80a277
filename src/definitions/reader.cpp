// The reading loop of the definition file, the token scanner, the look-up
// of output files and the header lines.
#include "frame/run.h"
#include "texts/stored_texts.h"

namespace bausatz {

bool NextToken(Run& run) {
  DefinitionState& d = run.definitions;
  const Str255& line = run.frame.CurrentLine;
  d.Token.Clear();
  while (d.TokenPos <= line.size() && line[d.TokenPos - 1] == ' ') ++d.TokenPos;
  if (d.TokenPos > line.size()) return false;
  if (line[d.TokenPos - 1] == ':') {
    d.TokenPos = static_cast<std::uint16_t>(line.size() + 1);
    return false;
  }
  std::string_view rest = line.view().substr(d.TokenPos - 1);
  std::size_t length = std::min(rest.find(' '), rest.size());
  d.Token = rest.substr(0, length);  // cut to 79
  for (std::size_t i = 0; i < d.Token.size(); ++i)
    if (d.Token[i] >= 'a' && d.Token[i] <= 'z') d.Token[i] = static_cast<char>(d.Token[i] - 32);
  d.TokenPos = static_cast<std::uint16_t>(d.TokenPos + length);
  return true;
}

int FindOutputFile(Run& run) { return FindOutputFile(run, run.definitions.Token); }

int FindOutputFile(Run& run, std::string_view token) {
  DefinitionState& d = run.definitions;
  OutputFileIndex::Hit hit = d.outputFiles.Find(token);
  d.FoundEntry = hit.entry;
  d.FoundPosition = static_cast<decltype(d.FoundPosition)>(hit.position);
  return hit.result;
}

namespace {

// A repeated name needs an abbreviation on both its lines.
void ReportMissingAbbreviation(Run& run, std::string_view name) {
  ReportError(
      run, -1,
      "Mehrfach vorkommender Dateiname " + Quoted(name) + Local(run, " mu\xE1 Abk\x81rzung haben!"));  // muß Abkürzung
}

}  // namespace

void HandleHeaderLine(Run& run) {
  DefinitionState& d = run.definitions;
  if (d.Token.empty()) return;
  // The name as typed, for the file on disk; whole, since it names a path.
  std::string_view line = run.frame.CurrentLine;
  std::size_t end = d.TokenPos - 1;  // just past the first token
  std::size_t start = end;
  while (start > 0 && line[start - 1] != ' ') --start;
  std::string typed(line.substr(start, end - start));
  std::string name = typed;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);

  if (RefuseControlCharacter(run, name)) return;
  bool repeats = false;
  switch (FindOutputFile(run, name)) {
    case 1:
      repeats = true;
      d.DuplicateNameSeen = true;
      if (View(d.FoundEntry->abbreviation).empty()) ReportMissingAbbreviation(run, name);
      break;
    case 2: ReportError(run, -1, Quoted(name) + " kommt im Dateikopf doppelt vor!"); break;
    default: break;
  }
  if (run.frame.StopFlag) return;
  Str79 abbreviation;
  if (NextToken(run)) {
    abbreviation = d.Token;
    if (FindOutputFile(run) != 0) ReportError(run, -1, Quoted(abbreviation) + " kommt im Dateikopf doppelt vor!");
  } else if (repeats) {
    ReportMissingAbbreviation(run, name);
  }
  if (run.frame.StopFlag || RefuseProtectedFile(run, typed, name)) return;

  OutputFileEntry*& link = d.lastEntry == nullptr ? run.store.OutputFileList : d.lastEntry->next;
  NewOutputFileEntry(run, link);
  d.lastEntry = link;
  ++d.OutputFileCount;
  NewHeapString(run, d.lastEntry->name, name);
  NewHeapString(run, d.lastEntry->abbreviation, abbreviation);
  NewHeapString(run, d.lastEntry->typedName, typed);
  d.outputFiles.Add(d.lastEntry, name, abbreviation);
  Str255 description(run.frame.TextEncoding);
  if (NextToken(run)) {
    description = d.Token.view();
    while (NextToken(run)) {
      description.Append(' ');
      description.Append(d.Token);
    }
  }
  NewHeapString(run, d.lastEntry->description, description);
}

namespace {

bool MarkerKind(std::string_view token, SectionKind& kind) {
  if (token == "_!")
    kind = SectionKind::Block;
  else if (token == "_?")
    kind = SectionKind::Alternative;
  else if (token == "_%")
    kind = SectionKind::Skipped;
  else
    return false;
  return true;
}

// Whether the line's first non-blank character could begin a marker.
bool MayBeMarker(std::string_view line) {
  std::size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && line[first] == '_';
}

}  // namespace

void ReadDefinitionFile(Run& run) {
  FrameState& f = run.frame;
  DefinitionState& d = run.definitions;
  if (f.StopFlag || f.MailMode == 'X') return;
  if (!OpenInputFile(run, f.DefFileName, "Definitionsdatei")) {
    ShowHelp(run);
    HaltProgram(run, 1);
  }
  f.InFile.DetectEncoding();
  std::string shown = "Definitionsdatei: " + f.DefFileName;
  WriteLine(run, shown);
  f.ScreenLinesUsed += ScreenRowsOf(run, shown.size()) - 1;
  d.CurrentSection = SectionKind::Header;
  run.store.OutputFileList = nullptr;
  d.outputFiles.Clear();
  d.lastEntry = nullptr;
  d.OutputFileCount = 0;
  f.LineNo = 0;
  NoteProtectedFiles(run);
  if (f.InFile.AtEnd()) {
    CloseInputFile(run);
    ReportError(run, -1, "Die Definitionsdatei ist leer!");
    HaltProgram(run, 1);
  }
  while (!f.StopFlag && f.InFile.ReadLine(f.CurrentLine)) {
    ++f.LineNo;
    if (!f.encodingDecided && f.InFile.Detected() != FileEncoding::Undecided)
      DecideRunEncoding(run, f.InFile.Detected());
    d.TokenPos = 1;
    SectionKind kind;
    if (d.CurrentSection != SectionKind::Header && !MayBeMarker(f.CurrentLine))
      HandleTextLine(run);  // no marker: its first token need not be scanned
    else if (NextToken(run) && MarkerKind(d.Token, kind))
      HandleMarkerLine(run, kind);
    else if (d.CurrentSection == SectionKind::Header)
      HandleHeaderLine(run);
    else
      HandleTextLine(run);
  }
  DecideRunEncoding(run, f.InFile.Detected());
  if (f.TextEncoding == Encoding::Utf8 && !f.InFile.FirstLineEnd().empty()) f.outputLineEnd = f.InFile.FirstLineEnd();
  CloseInputFile(run);
  // Output files but not one section: not a definition file (a list of
  // words would otherwise name files to create and empty).
  if (!f.StopFlag && d.CurrentSection == SectionKind::Header && run.store.OutputFileList != nullptr) {
    ReportError(run, -1, "");
    UnscrambleText(run, texts::kNoSection, texts::kNoSectionKey, ToConsoleLine);
  }
}

}  // namespace bausatz

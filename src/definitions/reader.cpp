// The reading loop of the definition file, the token scanner, the look-up
// of output files and the header lines.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "definitions/definitions.h"
#include "definitions/section_lines.h"
#include "platform/cp437.h"
#include "platform/line_scan.h"
#include "platform/page_prefault.h"
#include "texts/stored_texts.h"

namespace bausatz {
namespace {

// Eight bytes at a time: most lines of a large file are plain ASCII.
bool HasByteAbove7F(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) return true;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return true;
  return false;
}

}  // namespace

bool NextToken(const DefinitionParts& run, int reportCode) {
  return NextToken(run.definitions.tokens, run.report, reportCode);
}

OutputFileIndex::Hit FindOutputFile(const DefinitionParts& run) {
  return FindOutputFile(run, run.definitions.tokens.Token);
}

OutputFileIndex::Hit FindOutputFile(const DefinitionParts& run, std::string_view token) {
  return run.definitions.outputFiles.Find(token);
}

namespace {

// A repeated name needs an abbreviation on both its lines.
void ReportMissingAbbreviation(const DefinitionParts& run, std::string_view name) {
  ReportError(run.report, -1,
              "Mehrfach vorkommender Dateiname " + Quoted(name) +
                  Local(run.screen, " mu\xE1 Abk\x81rzung haben!"));  // muß Abkürzung
}

}  // namespace

void HandleHeaderLine(const DefinitionParts& run) {
  DefinitionState& d = run.definitions;
  if (d.tokens.Token.empty()) return;
  // The name as typed, for the file on disk; whole, since it names a path.
  std::string typed(d.tokens.TokenText);
  std::string name = UpcaseAscii(typed);

  if (RefuseControlCharacter(run, name)) return;
  bool repeats = false;
  const OutputFileIndex::Hit hit = FindOutputFile(run, name);
  switch (hit.result) {
    case 1:
      repeats = true;
      d.DuplicateNameSeen = true;
      if (View(hit.entry->abbreviation).empty()) ReportMissingAbbreviation(run, name);
      break;
    case 2: ReportError(run.report, -1, Quoted(name) + " kommt im Dateikopf doppelt vor!"); break;
    default: break;
  }
  if (run.report.StopFlag) return;
  Str79 abbreviation;
  if (NextToken(run)) {
    abbreviation = d.tokens.Token;
    if (FindOutputFile(run).result != 0)
      ReportError(run.report, -1, Quoted(abbreviation) + " kommt im Dateikopf doppelt vor!");
  } else if (repeats && !run.report.StopFlag) {
    ReportMissingAbbreviation(run, name);
  }
  if (run.report.StopFlag || RefuseProtectedFile(run, typed, name)) return;

  OutputFileEntry*& link = d.lastEntry == nullptr ? run.store.OutputFileList : d.lastEntry->next;
  NewOutputFileEntry(run.store, link);
  d.lastEntry = link;
  ++d.OutputFileCount;
  NewHeapString(run.store, d.lastEntry->name, name);
  NewHeapString(run.store, d.lastEntry->abbreviation, abbreviation);
  NewHeapString(run.store, d.lastEntry->typedName, typed);
  d.outputFiles.Add(d.lastEntry, name, abbreviation);
  // The description: the further tokens whole, upper-cased as tokens are,
  // joined by one blank each; never longer than the line.
  std::string description;
  for (bool first = true; NextToken(run); first = false) {
    if (!first) description.push_back(' ');
    description += UpcaseAscii(d.tokens.TokenText);
  }
  NewHeapString(run.store, d.lastEntry->description, description);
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
  std::size_t first = line.find_first_not_of(kBlanks);
  return first != std::string_view::npos && line[first] == '_';
}

// A marker line of the common form: "_!", "_?" or "_%" with defaults only
// ("*", "#", "&n", "+n", "+"; a token that begins with ":" ends the line),
// taken from the view, without copying the line and its tokens. False for
// every other line (one that names a file, a value out of range, a long
// token, no output file yet): it then takes the general way.
bool HandleDefaultsMarkerLine(const DefinitionParts& run, std::string_view line) {
  std::size_t at = line.find_first_not_of(kBlanks) + 1;  // behind the "_"
  if (at >= line.size() || run.store.OutputFileList == nullptr) return false;
  SectionKind kind;
  switch (line[at]) {
    case '!': kind = SectionKind::Block; break;
    case '?': kind = SectionKind::Alternative; break;
    case '%': kind = SectionKind::Skipped; break;
    default: return false;
  }
  if (++at < line.size() && !IsBlank(line[at])) return false;
  char mode = ' ';
  std::uint16_t weight = 1;
  std::uint8_t column = NoColumn;
  while (kind != SectionKind::Skipped) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size() || line[at] == ':') break;
    std::size_t end = at;  // tokens are short: a plain walk beats a search call
    while (end < line.size() && !IsBlank(line[end])) ++end;
    const std::string_view token = line.substr(at, end - at);
    at = end;
    if (token == "*" || token == "#") {
      mode = token[0];
      continue;
    }
    if ((token[0] != '&' && token[0] != '+') || token.size() > 6) return false;
    std::uint32_t value = 0;
    for (char c : token.substr(1)) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (token[0] == '&') {
      if (token.size() == 1 || value < 1 || value > 65530) return false;
      weight = static_cast<std::uint16_t>(value);
    } else if (token.size() == 1) {
      column = FollowOnColumn;
    } else {
      if (value > 250) return false;
      column = static_cast<std::uint8_t>(value);
    }
  }
  HandleDefaultsMarker(run, kind, mode, weight, column);
  return true;
}

}  // namespace

namespace {

// The definition file's bytes, once, read into one buffer of the arena
// that is charged to the budget. A BOM at the start is taken off. The
// bytes are the run's own: whatever another program does to the file
// later changes nothing of what was read. A file that grows while it is
// read is taken as it was when opened; one that shrinks, as far as it
// still reaches.
std::string_view LoadDefinitionFile(const DefinitionParts& run, bool& bom) {
  LineReader& in = run.files.InFile;
  StoreState& s = run.store;
  std::uint64_t size = in.RegularSize();
  const char* text = nullptr;
  std::uint64_t length = 0;
  if (size > 0) {
    if (size >= LineRef::kHeapTextBase) throw OutOfBudget{};
    s.arena.Reserve(size);
    char* buffer = static_cast<char*>(s.arena.AllocateBuffer(static_cast<std::size_t>(size)));
    {
      PagePrefault ahead(buffer, static_cast<std::size_t>(size));  // a large buffer's pages, from its end
      length = in.ReadBytes(buffer, size);
    }
    text = buffer;
  } else {
    // No size known beforehand (a pipe, a device, a file of /proc): read
    // into a buffer that grows in steps, each charged to the budget before
    // anything is read into it, so that an endless stream ends with the
    // report of too little memory as a file too large for the budget does.
    // The steps shrink as the budget runs short; the buffer is cut back to
    // what was read.
    constexpr std::uint64_t kLeastStep = 1 << 16;
    char* buffer = nullptr;
    std::uint64_t capacity = 0;
    do {
      std::uint64_t step = std::max<std::uint64_t>(capacity / 2, Arena::kBlockSize);
      step = std::max(kLeastStep, std::min(step, s.arena.Free() / 2));
      if (capacity + step >= LineRef::kHeapTextBase) throw OutOfBudget{};
      s.arena.Reserve(step);
      buffer = static_cast<char*>(
          s.arena.ResizeBuffer(buffer, static_cast<std::size_t>(capacity), static_cast<std::size_t>(capacity + step)));
      capacity += step;
      length += in.ReadBytes(buffer + length, capacity - length);
    } while (length == capacity);
    if (length > 0)
      buffer = static_cast<char*>(
          s.arena.ResizeBuffer(buffer, static_cast<std::size_t>(capacity), static_cast<std::size_t>(length)));
    text = buffer;
  }
  s.fileText = text;
  s.fileSize = length;
  std::string_view view(text, static_cast<std::size_t>(length));
  bom = StartsWithBom(view);
  if (bom) view.remove_prefix(kByteOrderMark.size());
  return view;
}

// The bytes of a line kept: up to kLineBytes, in UTF-8 without splitting
// a character (a byte that is no UTF-8 counts as one).
std::size_t KeptBytes(Encoding e, std::string_view line) { return CutToBytes(e, line, kLineBytes); }

// A line cut to kLineBytes (and said), and the encoding decided by it
// where it is the first with a byte above 7F. Until the encoding is
// decided a line is cut as UTF-8 counts it; a line that decides for code
// page 437 is cut again by its bytes. percent and high tell of the whole
// line and are made to tell of the line as cut.
std::string_view CutLine(const DefinitionParts& run, std::string_view whole, bool high, bool& percent) {
  const bool deciding = run.files.InFile.Detected() == FileEncoding::Undecided;
  const Encoding cut = deciding ? Encoding::Utf8 : run.screen.TextEncoding;
  std::string_view line = whole.substr(0, KeptBytes(cut, whole));
  if (deciding && high && HasByteAbove7F(line)) {
    FileEncoding found = DecideEncoding(line);
    if (found != FileEncoding::Utf8) line = whole.substr(0, KeptBytes(Encoding::Cp437, whole));
    run.files.InFile.NoteDecision(found, {});
  }
  if (line.size() < whole.size()) {
    NoteCutLine(run, run.report.LineNo + 1);  // the line is counted once it is handled
    if (percent) percent = line.find('%') != std::string_view::npos;
  }
  return line;
}

// The first run of characters other than blanks and tabs, as it stands:
// a marker is exactly "_!", "_?" or "_%" (quotes make no marker).
std::string_view FirstWord(std::string_view line, std::size_t& end) {
  std::size_t at = line.find_first_not_of(kBlanks);
  if (at == std::string_view::npos) at = line.size();
  end = at;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(at, end - at);
}

// A text line that begins with a marker glued to what follows ("_?b &2"):
// noted, to be warned about once the file is read.
void NoteGluedMarker(const DefinitionParts& run, std::string_view word) {
  DefinitionState& d = run.definitions;
  if (word.size() <= 2 || word[0] != '_' || (word[1] != '!' && word[1] != '?' && word[1] != '%')) return;
  if (d.gluedMarkers++ == 0) {
    d.firstGluedLine = run.report.LineNo;
    d.firstGluedWord = std::string(word.substr(0, CutToChars(run.screen.TextEncoding, word, Str79::kCapacity)));
  }
}

// One line of the file, cut to kLineBytes; percent: whether it holds a "%".
void HandleLine(const DefinitionParts& run, std::string_view line, bool percent) {
  DefinitionState& d = run.definitions;
  const bool mayBeMarker = MayBeMarker(line);
  if (d.CurrentSection != SectionKind::Header && !mayBeMarker) {
    HandleTextLine(run, line, percent);  // no marker: its first token need not be scanned
    return;
  }
  if (mayBeMarker && HandleDefaultsMarkerLine(run, line)) return;
  std::size_t wordEnd = 0;
  const std::string_view word = FirstWord(line, wordEnd);
  SectionKind kind;
  if (MarkerKind(word, kind)) {
    d.tokens.tokenLine = line;
    d.tokens.TokenPos = static_cast<std::uint32_t>(wordEnd + 1);
    HandleMarkerLine(run, kind);
  } else if (d.CurrentSection == SectionKind::Header) {
    d.tokens.tokenLine = line;
    d.tokens.TokenPos = 1;
    if (NextToken(run) || !run.report.StopFlag) HandleHeaderLine(run);
  } else {
    NoteGluedMarker(run, word);
    HandleTextLine(run, line, percent);
  }
}

// One warning for the text lines that begin with a glued marker: the
// first one, and how many more there are. Not an error: the run goes on.
void WarnGluedMarkers(const DefinitionParts& run) {
  const DefinitionState& d = run.definitions;
  if (d.gluedMarkers == 0) return;
  std::string warning = LocalText(run.screen, texts::kGluedMarkerStart, texts::kGluedMarkerStartKey) +
                        std::to_string(d.firstGluedLine) + ": " + Quoted(d.firstGluedWord) +
                        LocalText(run.screen, texts::kGluedMarkerEnd, texts::kGluedMarkerEndKey);
  if (d.gluedMarkers > 1)
    warning +=
        LocalText(run.screen, texts::kGluedMarkerMore, texts::kGluedMarkerMoreKey) + std::to_string(d.gluedMarkers - 1);
  run.screen.ScreenLinesUsed += WriteLineRows(run.screen, warning);
}

// The 1-based number of the line that holds text[offset]: line ends are
// CR, CR LF and LF.
std::uint64_t LineNumberAt(std::string_view text, std::size_t offset) {
  std::uint64_t line = 1;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  return line;
}

// A file read as code page 437 whose bytes above 7F look like German text
// in Latin-1 or Windows-1252: said once, with the line and how to convert
// it; the file is read as CP437 all the same.
void NoteLatin1(const DefinitionParts& run, std::string_view text) {
  if (run.files.InFile.Detected() != FileEncoding::Cp437) return;
  text = text.substr(0, text.find('\x1A'));
  const std::size_t at = FindLatin1Word(text);
  if (at == std::string_view::npos) return;
  const std::string note = LocalText(run.screen, texts::kLatin1Start, texts::kLatin1StartKey) +
                           std::to_string(LineNumberAt(text, at)) +
                           LocalText(run.screen, texts::kLatin1End, texts::kLatin1EndKey);
  run.screen.ScreenLinesUsed += WriteLineRows(run.screen, note);
}

}  // namespace

bool ReadDefinitionFile(const DefinitionParts& run) {
  DefinitionState& d = run.definitions;
  if (run.report.StopFlag || run.options.MailMode == 'X') return true;
  if (!OpenInputFile(run, run.names.definition, "Definitionsdatei")) return false;
  run.files.InFile.DetectEncoding();
  std::string shown = "Definitionsdatei: " + ShownName(run, run.names.definition);
  run.screen.ScreenLinesUsed += WriteLineRows(run.screen, shown) - 1;
  d.CurrentSection = SectionKind::Header;
  run.store.OutputFileList = nullptr;
  d.outputFiles.Clear();
  d.lastEntry = nullptr;
  d.OutputFileCount = 0;
  d.gluedMarkers = 0;
  d.cutLines = {};
  run.report.LineNo = 0;
  NoteProtectedFiles(run);
  bool bom = false;
  std::string_view text = LoadDefinitionFile(run, bom);
  run.files.InFile.NoteWholeFile(bom, text);
  if (text.empty() || text[0] == '\x1A') {
    CloseInputFile(run);
    ReportError(run.report, -1, "Die Definitionsdatei ist leer!");
    HaltProgram(run.screen, 1);
  }
  // One pass: each line a view into the buffer; a line ends at CR, CR LF
  // or LF, only its first 65,535 bytes count, and the first 1A hex ends
  // the file. Until the encoding is decided a line is cut as UTF-8 counts
  // it (for ASCII the same as code page 437); the first line with a byte
  // above 7F decides.
  const char* p = text.data();
  const char* const end = p + text.size();
  const NameStartTable* names = nullptr;  // taken again once any line went the general way
  // The parts the loop touches for every line, held here.
  Reporter& report = run.report;
  LineReader& in = run.files.InFile;
  StoreState& store = run.store;
  RunEncoding& encoding = run.encoding;
  bool firstLine = true;
  while (!report.StopFlag && p < end) {
    bool percent = false, high = false;
    const char* lineEnd = FindLineEnd(p, end, percent, high);
    std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
    if (line.size() > kLineBytes || (high && in.Detected() == FileEncoding::Undecided))
      line = CutLine(run, line, high, percent);
    std::string_view ending;
    p = lineEnd;
    if (p < end && *p != '\x1A') {
      std::size_t n = *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
      ending = std::string_view(p, n);
      p += n;
    }
    if (p < end && *p == '\x1A') p = end;                             // the file ends within or right behind this line
    if (firstLine) in.NoteDecision(FileEncoding::Undecided, ending);  // the first line's end
    firstLine = false;
    ++report.LineNo;
    if (!encoding.Decided() && in.Detected() != FileEncoding::Undecided) {
      encoding.Decide(in.Detected());  // may make the macro list anew
      names = nullptr;
    }
    // The most common line by far: text of a section that names nothing to
    // expand, stored where it lies.
    if ((d.CurrentSection == SectionKind::Block || d.CurrentSection == SectionKind::Alternative) &&
        (line.empty() || (line[0] != '_' && !IsBlank(line[0])))) {
      bool plain = !percent || !run.options.ExpandPlaceholders;
      if (!plain) {
        if (names == nullptr) names = &NameStarts(run);
        plain = !MayHoldName(*names, line);
      }
      if (plain) {
        AppendSectionLine(d.receivers, store, FileLineRef(store, line));
        continue;
      }
    }
    HandleLine(run, line, percent);
    names = nullptr;
  }
  run.encoding.Decide(run.files.InFile.Detected());
  if (run.screen.TextEncoding == Encoding::Utf8 && !run.files.InFile.FirstLineEnd().empty())
    run.definitions.outputLineEnd = run.files.InFile.FirstLineEnd();
  NoteLatin1(run, text);
  CloseInputFile(run);
  ReportCutLines(run.report, d.cutLines);
  WarnGluedMarkers(run);
  // Output files but not one section: not a definition file (a list of
  // words would otherwise name files to create and empty).
  if (!run.report.StopFlag && d.CurrentSection == SectionKind::Header && run.store.OutputFileList != nullptr) {
    ReportError(run.report, -1, "");
    ShowStoredLine(run.screen, texts::kNoSection, texts::kNoSectionKey);
  }
  return true;
}

}  // namespace bausatz

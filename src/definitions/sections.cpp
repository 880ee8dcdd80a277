// Marker lines with their parameters, the groups of blocks, and the text
// lines stored into every file a section serves.
#include <algorithm>
#include <string>

#include "definitions/definitions.h"
#include "definitions/section_lines.h"
#include "texts/stored_texts.h"

namespace bausatz {

bool IsInteractiveMode(const Options& options, char mode) {
  return mode == '#' || (mode == '*' && !options.AutoStarred);
}

void SetAllSelected(const StoreState& store, std::uint8_t value, bool resetOverrides) {
  for (OutputFileEntry* e = store.OutputFileList; e != nullptr; e = e->next) {
    e->selected = value;
    if (resetOverrides) {
      e->modeOverride = ' ';
      e->weightOverride = NoWeight;
      e->columnOverride = NoColumn;
    }
  }
}

void ApplyBlockDefaults(const DefinitionState& d, OutputFileEntry& entry, TextBlock& block) {
  char mode = entry.modeOverride != ' ' ? entry.modeOverride : d.DefaultMode;
  block.SetMode(mode);
  if ((mode == '*' && entry.interactiveMark == ' ') || mode == '#') entry.interactiveMark = mode;
  block.SetWeight(entry.weightOverride != NoWeight ? entry.weightOverride : d.DefaultWeight);
  block.SetColumn(entry.columnOverride != NoColumn ? entry.columnOverride : d.DefaultColumn);
}

namespace {

// A weight or column that is no number, or a number out of its range: the
// report names what was written and the range, and the run ends at once.
[[noreturn]] void RefuseParameter(const DefinitionParts& run, char sign, std::string_view digits,
                                  std::string_view written, std::uint32_t lower, std::uint32_t upper) {
  const std::string range = std::to_string(lower) + ".." + std::to_string(upper);
  std::string message;
  if (!digits.empty()) {
    message = LocalText(run.screen, texts::kValueOutOfRangeStart, texts::kValueOutOfRangeStartKey) +
              std::string(digits) + LocalText(run.screen, texts::kValueOutOfRangeFor, texts::kValueOutOfRangeForKey) +
              sign + LocalText(run.screen, texts::kValueOutOfRangeEnd, texts::kValueOutOfRangeEndKey) + range + "!";
  } else {
    message = LocalText(run.screen, texts::kValueNoNumberStart, texts::kValueNoNumberStartKey) + sign +
              LocalText(run.screen, texts::kValueNoNumberEnd, texts::kValueNoNumberEndKey);
    if (!written.empty())
      message += LocalText(run.screen, texts::kValueNoNumberBut, texts::kValueNoNumberButKey) + Quoted(written);
    message += LocalText(run.screen, texts::kValueAllowed, texts::kValueAllowedKey) + range + ")!";
  }
  ReportError(run.report, -1, message);
  HaltProgram(run.screen, 1);
}

}  // namespace

void ReadParameterNumber(const DefinitionParts& run, std::uint16_t& result, char sign, std::size_t position) {
  Str79& token = run.definitions.tokens.Token;
  const std::uint32_t lower = sign == '&' ? 1 : 0;
  const std::uint32_t upper = sign == '&' ? 65530 : 250;
  std::size_t digits = 0;
  std::uint32_t value = 0;
  bool tooLarge = false;
  while (position + digits < token.size() && token[position + digits] >= '0' && token[position + digits] <= '9') {
    value = value * 10 + static_cast<std::uint32_t>(token[position + digits] - '0');
    if (value > upper) tooLarge = true, value = upper + 1;
    ++digits;
  }
  if (sign == '&' || digits > 0) {
    if (digits == 0 || tooLarge || value < lower || value > upper) {
      // What stands behind the sign, up to the next sign: the value as written.
      const std::string_view rest = token.view().substr(std::min(position, token.size()));
      RefuseParameter(run, sign, rest.substr(0, digits), rest.substr(0, rest.find_first_of("&+")), lower, upper);
    }
    result = static_cast<std::uint16_t>(value);
  } else {
    result = FollowOnColumn;
  }
  token.Erase(position - 1, digits + 1);
  std::string& quoted = run.definitions.tokens.tokenQuoted;
  if (!quoted.empty()) quoted.erase(position - 1, digits + 1);
}

namespace {

// Whether the token's character at i stood inside double quotes: then it
// is part of the name, never a mode or a sign.
bool InQuotes(const DefinitionState& d, std::size_t i) {
  return !d.tokens.tokenQuoted.empty() && d.tokens.tokenQuoted[i] == 'q';
}

// The first sign outside quotes, or npos.
std::size_t FindSign(const DefinitionState& d, char sign) {
  for (std::size_t i = 0; i < d.tokens.Token.size(); ++i)
    if (d.tokens.Token[i] == sign && !InQuotes(d, i)) return i;
  return std::string_view::npos;
}

// One file reference of a marker line: mode, weight and column taken out,
// the rest looked up.
bool ReadFileReference(const DefinitionParts& run) {
  DefinitionState& d = run.definitions;
  char mode = ' ';
  if (!d.tokens.Token.empty() && (d.tokens.Token[0] == '*' || d.tokens.Token[0] == '#') && !InQuotes(d, 0)) {
    mode = d.tokens.Token[0];
    d.tokens.Token.Erase(0, 1);
    if (!d.tokens.tokenQuoted.empty()) d.tokens.tokenQuoted.erase(0, 1);
  }
  std::uint16_t weight = NoWeight;
  if (std::size_t at = FindSign(d, '&'); at != std::string_view::npos) ReadParameterNumber(run, weight, '&', at + 1);
  std::uint16_t column = NoColumn;
  if (std::size_t at = FindSign(d, '+'); at != std::string_view::npos) ReadParameterNumber(run, column, '+', at + 1);
  if (run.report.StopFlag) return false;
  const OutputFileIndex::Hit hit = FindOutputFile(run);
  if (hit.result == 0) {
    ReportError(
        run.report, -1,
        Local(run.screen, "Dateiname/Abk\x81rzung ") + Quoted(d.tokens.Token) + " kommt im Dateikopf nicht vor!");
    return false;
  }
  OutputFileEntry& e = *hit.entry;
  e.selected = 1;
  e.modeOverride = mode;
  e.weightOverride = weight;
  e.columnOverride = static_cast<std::uint8_t>(column);
  return true;
}

}  // namespace

namespace {

// The section begins: every selected file gets a new block (of a group of
// its own, or the next alternative of the open group) with the section's
// defaults and its own overrides, and takes the section's lines. The list
// of those files is made again only where it changes.
void OpenSection(const DefinitionParts& run, SectionKind kind) {
  DefinitionState& d = run.definitions;
  StoreState& store = run.store;
  d.CurrentSection = kind;
  std::vector<OutputFileEntry*>& receivers = d.receivers;
  std::size_t listed = 0;  // receivers that are still the same
  if (kind != SectionKind::Skipped) {
    for (OutputFileEntry* e = store.OutputFileList; e != nullptr; e = e->next) {
      if (!e->selected) continue;
      const bool newGroup = kind == SectionKind::Block || e->alternativesOpen == 0;
      e->alternativesOpen = kind == SectionKind::Block ? 0 : 1;
      TextBlock block;
      ApplyBlockDefaults(d, *e, block);
      AppendBlock(store, *e, newGroup, block);
      if (listed == receivers.size() || receivers[listed] != e) {
        receivers.resize(listed);
        receivers.push_back(e);
      }
      ++listed;
    }
  }
  receivers.resize(listed);
}

}  // namespace

void HandleMarkerLine(const DefinitionParts& run, SectionKind kind) {
  DefinitionState& d = run.definitions;
  if (run.store.OutputFileList == nullptr) {
    ReportError(run.report, -1, "");
    ShowStoredLine(run.screen, texts::kNoOutputFileNamed, texts::kNoOutputFileNamedKey);
    return;
  }
  if (kind != SectionKind::Skipped) {
    d.DefaultMode = ' ';
    d.DefaultWeight = 1;
    d.DefaultColumn = NoColumn;
    SetAllSelected(run.store, 0, true);
    bool fileNamed = false;
    while (NextToken(run)) {
      if (d.tokens.Token.empty() || InQuotes(d, 0)) {  // a name in quotes, whatever it begins with
        if (!ReadFileReference(run)) break;
        fileNamed = true;
      } else if (d.tokens.Token == "*" || d.tokens.Token == "#") {
        d.DefaultMode = d.tokens.Token[0];
      } else if (d.tokens.Token[0] == '&') {
        ReadParameterNumber(run, d.DefaultWeight, '&', 1);
      } else if (d.tokens.Token[0] == '+') {
        std::uint16_t column = 0;
        ReadParameterNumber(run, column, '+', 1);
        d.DefaultColumn = static_cast<std::uint8_t>(column);
      } else if (ReadFileReference(run)) {
        fileNamed = true;
      } else {
        break;
      }
    }
    if (!fileNamed && !run.report.StopFlag) SetAllSelected(run.store, 1, false);
  }
  if (run.report.StopFlag) return;
  OpenSection(run, kind);
}

void HandleDefaultsMarker(const DefinitionParts& run, SectionKind kind, char mode, std::uint16_t weight,
                          std::uint8_t column) {
  DefinitionState& d = run.definitions;
  if (kind != SectionKind::Skipped) {
    d.DefaultMode = mode;
    d.DefaultWeight = weight;
    d.DefaultColumn = column;
    SetAllSelected(run.store, 1, true);
  }
  OpenSection(run, kind);
}

void NoteCutLine(const DefinitionParts& run, std::uint64_t lineNo) { run.definitions.cutLines.Note(lineNo); }

void HandleTextLine(const DefinitionParts& run, std::string_view line, bool percent) {
  if (run.definitions.CurrentSection == SectionKind::Skipped) return;
  // Only a line in which a name may begin is copied and expanded; a line
  // the expansion leaves as it was is kept where it lies in the file.
  LineRef text = FileLineRef(run.store, line);
  if (percent && run.options.ExpandPlaceholders && MayHoldName(run, line)) {
    std::string& current = run.definitions.expanded;
    current.assign(line);
    if (ExpandLine(run, current)) NoteCutLine(run, run.report.LineNo);
    if (current != line) text = StoreText(run.store, current);
  }
  AppendSectionLine(run.definitions.receivers, run.store, text);
}

}  // namespace bausatz

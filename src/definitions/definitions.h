// The reader of the definition file: line scanner, header, sections.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/output_file_index.h"
#include "macros/macros.h"
#include "platform/file_types.h"
#include "platform/fixed_string.h"
#include "report/report.h"
#include "store/store.h"
#include "text/tokens.h"

namespace bausatz {

enum class SectionKind { Header, Block, Alternative, Skipped };

// What separates the tokens of header and marker lines: blanks and tabs.
constexpr std::string_view kBlanks = " \t";
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A file the run reads, which no output file may be: the same file on
// disk, whatever its name.
struct ProtectedFile {
  FileIdentity identity;
  const char* what;  // the message's ending
};

struct DefinitionState {
  Tokenizer tokens;  // of the header and marker lines
  std::uint64_t OutputFileCount = 0;
  bool DuplicateNameSeen = false;
  SectionKind CurrentSection = SectionKind::Header;
  OutputFileEntry* lastEntry = nullptr;  // where the header appends
  OutputFileIndex outputFiles;           // the header's entries by name and abbreviation
  char DefaultMode = ' ';
  std::uint16_t DefaultWeight = 1;
  std::uint8_t DefaultColumn = NoColumn;
  std::vector<ProtectedFile> protectedFiles;  // noted when the reading starts
  std::vector<OutputFileEntry*> receivers;    // the files the current section's lines go to
  // Text lines that begin with a marker glued to what follows: how many,
  // and the first one's line and word, for one warning at the end.
  std::uint64_t gluedMarkers = 0;
  std::uint64_t firstGluedLine = 0;
  std::string firstGluedWord;
  // Lines cut to kLineBytes, as read or as the expansion made them.
  CutLines cutLines;
  std::string expanded;  // the line being expanded
  // The form of the output files, as the definition file gives it.
  bool outputBom = false;              // the definition file began with a BOM
  std::string outputLineEnd = "\r\n";  // a UTF-8 run takes the definition file's
};

// The parts of the run the definition file's reader uses: the macros', and
// its own state.
struct DefinitionParts : MacroParts {
  template <class Parts>
  DefinitionParts(Parts&& p) : MacroParts(p), definitions(p.definitions) {}

  DefinitionState& definitions;
};

// False when the file cannot be opened (reported): the run order then
// shows the help and ends the run.
bool ReadDefinitionFile(const DefinitionParts& run);
// Scans the next token of tokenLine from TokenPos. Double quotes hold
// blanks and tabs and are taken out; an unclosed one is reported (with
// ReportError's code, -1 for the definition file) and gives no token.
bool NextToken(const DefinitionParts& run, int reportCode = -1);
// The header's entry the current token names (see OutputFileIndex::Find).
OutputFileIndex::Hit FindOutputFile(const DefinitionParts& run);
// The same look-up for a name that may be longer than a token.
OutputFileIndex::Hit FindOutputFile(const DefinitionParts& run, std::string_view token);
// The header's checks of an output file's name; each reports and gives
// true when the name is refused.
bool RefuseControlCharacter(const DefinitionParts& run, std::string_view name);
void NoteProtectedFiles(const DefinitionParts& run);
bool RefuseProtectedFile(const DefinitionParts& run, std::string_view typed, std::string_view name);
void HandleHeaderLine(const DefinitionParts& run);
void HandleMarkerLine(const DefinitionParts& run, SectionKind kind);
// A marker line that names no file and sets only defaults (mode, weight,
// column): what HandleMarkerLine makes of it, given its values.
void HandleDefaultsMarker(const DefinitionParts& run, SectionKind kind, char mode, std::uint16_t weight,
                          std::uint8_t column);
// A text line of the current section, a view into the definition file's
// buffer; percent: whether it holds a "%".
void HandleTextLine(const DefinitionParts& run, std::string_view line, bool percent);
// A line cut to what the store keeps: counted, for one report at the end.
void NoteCutLine(const DefinitionParts& run, std::uint64_t lineNo);
bool IsInteractiveMode(const Options& options, char mode);
// Every output file of the store selected or not; resetOverrides takes
// their mode, weight and column overrides back.
void SetAllSelected(const StoreState& store, std::uint8_t value, bool resetOverrides);
void ApplyBlockDefaults(const DefinitionState& d, OutputFileEntry& entry, TextBlock& block);
void ReadParameterNumber(const DefinitionParts& run, std::uint16_t& result, char sign, std::size_t position);

}  // namespace bausatz

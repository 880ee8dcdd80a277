// The mail file, the macro file and the expansion of placeholders.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "report/report.h"
#include "store/store.h"

namespace bausatz {

enum HeaderStateValue : std::uint8_t {
  NoHeader = 0,
  Failed = 1,
  AwaitKeyword = 2,
  InHeader = 3,
  AfterHeader = 4,
  InFieldBlock = 5,  // in the mail program's header block, in front of the keyword line
};

// For ExpandLine: by the byte after a "%", whether a built-in or macro name
// can begin there. Made again when the macro list or the names change.
struct NameStartTable {
  std::array<bool, 256> after{};
  bool everyPercent = false;  // a name of another shape: any "%" may begin one
  bool ready = false;
  const TextLine* head = nullptr;  // the macro list it was made for
  const TextLine* last = nullptr;  // and that list's last node then
  std::array<unsigned char, 55> names{};
};

struct MacroState {
  TextLine* MacroList = nullptr;
  TextLine* MacroCursor = nullptr;  // the tail while reading, the cursor while expanding
  HeapString* MailHeaderWord = nullptr;
  bool FileChoicePending = false;
  std::uint8_t HeaderState = AwaitKeyword;
  std::uint64_t LeadingBlanks = 0;
  std::uint64_t TrailingBlanks = 0;
  std::string rawLine;                    // the line last read, whole
  std::string headerLine;                 // and without its leading and trailing blanks, cut to kLineBytes
  bool headerLineCut = false;             // whether that cut took anything
  CutLines cutLines;                      // of the file being read
  std::vector<std::uint64_t> macroLines;  // the macro file's line of each macro of the list
  std::string mailLineEnd;                // the mail file's own line end
  NameStartTable nameStarts;
  // Encodings: of the file ReadHeaderLine reads (decided by its first line
  // with a byte above 7F; a BOM taken off its first line), of the macro
  // list and header word as read, and of the mail file.
  FileEncoding readEncoding = FileEncoding::Undecided;
  bool readBom = false;
  bool atFirstLine = true;
  FileEncoding macroEncoding = FileEncoding::Undecided;
  FileEncoding wordEncoding = FileEncoding::Undecided;
  FileEncoding mailEncoding = FileEncoding::Undecided;
  bool mailBom = false;
};

void RunMailPhase(Run& run);
// wholeWord: the keyword counts only as a word of its own, followed by a
// blank, a tab, a ":" or the line's end (the mail file's rule).
bool ReadHeaderLine(Run& run, bool wordOption, bool wholeWord = false);
// Whether a mail file's line is a field of the mail program's header
// ("Name: value", the name of letters, digits and hyphens).
bool IsHeaderField(std::string_view line);
// Whether a mail file's line (blanks around it allowed) is a keyword line.
bool IsMailKeywordLine(Run& run, std::string_view line);
// The next file ReadHeaderLine reads is new: its encoding not yet known.
void StartHeaderFile(MacroState& m);
void GenerateMacroFile(Run& run);
void ReadMacroFile(Run& run);
// Expands the placeholders of the line in place. It keeps kLineBytes at
// most (in UTF-8 without splitting a character); true when what a
// replacement pushed beyond that was cut.
bool ExpandLine(Run& run, std::string& line);
// Whether any name can begin in the line: every name begins with "%", so
// one look at the byte behind each "%" tells. ExpandLine changes no line
// for which this is false.
bool MayHoldName(Run& run, std::string_view line);
// The table for the macro list and names as they are now; it stays right
// until the list or the names change.
const NameStartTable& NameStarts(Run& run);
// The same look through a table of NameStarts.
inline bool MayHoldName(const NameStartTable& t, std::string_view line) {
  std::size_t at = line.find('%');
  if (at == std::string_view::npos) return false;
  if (t.everyPercent) return true;
  for (; at != std::string_view::npos; at = line.find('%', at + 1))
    if (at + 1 < line.size() && t.after[static_cast<unsigned char>(line[at + 1])]) return true;
  return false;
}
std::string MacroFileName(const Run& run);
// The macro file on disk as the run writes it (UTF-8): its directories as
// they are on disk, its own name as spelled.
std::string MacroFileWritten(Run& run);

}  // namespace bausatz

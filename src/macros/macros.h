// The macro file, the header lines of the mail and the macro file, the
// look-up tables and the expansion of placeholders.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_encoding.h"
#include "files/file_access.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/files.h"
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

// The clock values of the run, read once at start-up; a test may fix the
// reading every look at the clock takes.
struct ClockValues {
  std::uint16_t Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
  std::uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;
  bool fixedClock = false;    // tests: keep the clock reading given
  ClockReading clockReading;  // the clock when fixedClock is set
  ClockReading Now() const { return fixedClock ? clockReading : ReadClock(); }
};

constexpr int PlaceholderCount = 11;

struct MacroState {
  // The look-up tables, decoded at start-up.
  std::array<unsigned char, 55> PlaceholderNames{};
  std::array<unsigned char, 120> MonthNames{};
  std::array<unsigned char, 77> WeekdayNames{};
  // The macro file a run writes: its new contents wait here for the end of
  // the run, and the lock keeps other runs from writing it meanwhile.
  Replacement macroFile;
  FileLock macroLock;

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
  NameStartTable nameStarts;
  // Encodings: of the file ReadHeaderLine reads (decided by its first line
  // with a byte above 7F; a BOM taken off its first line), and of the
  // macro list and header word as read.
  FileEncoding readEncoding = FileEncoding::Undecided;
  bool readBom = false;
  bool atFirstLine = true;
  FileEncoding macroEncoding = FileEncoding::Undecided;
  FileEncoding wordEncoding = FileEncoding::Undecided;
};

// The parts of the run the macro file, the header lines and the expansion
// use: the file routines' and these. Each context of a service above holds
// the one below it, so that it is handed down as it is.
struct MacroParts : FileParts {
  template <class Parts>
  MacroParts(Parts&& p) : FileParts(p), store(p.store), macros(p.macros), clock(p.clock), encoding(p.encoding) {}

  StoreState& store;
  MacroState& macros;
  const ClockValues& clock;
  RunEncoding& encoding;
};

// wholeWord: the keyword counts only as a word of its own, followed by a
// blank, a tab, a ":" or the line's end (the mail file's rule).
bool ReadHeaderLine(const MacroParts& run, bool wordOption, bool wholeWord = false);
// Whether a mail file's line is a field of the mail program's header
// ("Name: value", the name of letters, digits and hyphens).
bool IsHeaderField(std::string_view line);
// Whether a mail file's line (blanks around it allowed) is a keyword line.
bool IsMailKeywordLine(const MacroParts& run, std::string_view line);
// The next file ReadHeaderLine reads is new: its encoding not yet known.
void StartHeaderFile(MacroState& m);
// A table filled from a decoded text, cut to its size.
template <std::size_t N>
void AssignTable(std::array<unsigned char, N>& table, std::string_view text) {
  table.fill(0);
  std::copy_n(text.begin(), std::min(N, text.size()), table.begin());
}
// The tables, decoded from the stored texts.
void DecodeNameTables(const MacroParts& run);
// The records of the decoded tables: a placeholder's name by its index
// (1 to PlaceholderCount), a month's by its number (1 to 12), a
// weekday's by the clock's day of the week (0 for Sunday to 6).
std::string_view PlaceholderName(const MacroParts& run, int index);
std::string_view MonthName(const MacroParts& run, int month);
std::string_view WeekdayName(const MacroParts& run, int day);
// False (said) when the file holds no header: the mail phase then only
// generates, as in mode X.
bool ReadMacroFile(const MacroParts& run);
// The disk path of the macro file's contents (its name as the run keeps it,
// CP437): its new contents that wait, else the file.
std::string MacroContentsPath(const MacroParts& run, std::string_view name);
// The new contents of the macro file, which wait in macroFile when closed.
void OpenMacroFile(const MacroParts& run);
// Expands the placeholders of the line in place. It keeps kLineBytes at
// most (in UTF-8 without splitting a character); true when what a
// replacement pushed beyond that was cut.
bool ExpandLine(const MacroParts& run, std::string& line);
// Whether any name can begin in the line: every name begins with "%", so
// one look at the byte behind each "%" tells. ExpandLine changes no line
// for which this is false.
bool MayHoldName(const MacroParts& run, std::string_view line);
// The table for the macro list and names as they are now; it stays right
// until the list or the names change.
const NameStartTable& NameStarts(const MacroParts& run);
// The same look through a table of NameStarts.
inline bool MayHoldName(const NameStartTable& t, std::string_view line) {
  std::size_t at = line.find('%');
  if (at == std::string_view::npos) return false;
  if (t.everyPercent) return true;
  for (; at != std::string_view::npos; at = line.find('%', at + 1))
    if (at + 1 < line.size() && t.after[static_cast<unsigned char>(line[at + 1])]) return true;
  return false;
}
std::string MacroFileName(const MacroParts& run);
// The macro file on disk as the run writes it (UTF-8): its directories as
// they are on disk, its own name as spelled.
std::string MacroFileWritten(const MacroParts& run);

}  // namespace bausatz

// What a test asks of a run, and how it sets one up, in terms of what the
// run does: the screen's count of lines, the stop, the names and options
// the command line gave, what the reading phases produced. This is the one
// place that knows where the run keeps each of them; a test reaches the
// run's state only through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"

namespace bausatz::testing {

// ---- Set-up hooks, before the run starts.

// The program's own file; start-up takes its directory and name from it.
inline void SetProgramPath(Run& run, const std::string& path) { run.setup.programPath = path; }
// The clock start-up reads, kept as given.
inline void FixClock(Run& run, const ClockReading& clock) {
  run.clock.fixedClock = true;
  run.clock.clockReading = clock;
}
// The clock values the placeholders show, as start-up sets them from a
// reading (for a phase run without start-up), and back.
inline void UseClockValues(Run& run, const ClockReading& clock) { SetClockValues(run.clock, clock); }
inline ClockReading ClockValues(const Run& run) {
  ClockReading c;
  c.hour = run.clock.Hour;
  c.minute = run.clock.Minute;
  c.second = run.clock.Second;
  c.hundredths = run.clock.Hundredths;
  c.year = run.clock.Year;
  c.month = run.clock.Month;
  c.day = run.clock.Day;
  c.dayOfWeek = run.clock.DayOfWeek;
  return c;
}
// The program's directory (ending in "/") and name, as start-up derives
// them from its file (for a phase run without start-up).
inline void SetProgramDirectory(Run& run, const std::string& directory, const std::string& name) {
  run.names.ProgDir = directory;
  run.names.ProgName = name;
}
// The definition file a phase run reads (its name as the run keeps it).
inline void SetDefinitionFile(Run& run, const std::string& name) { run.names.definition.name = name; }
// The run's encoding, as if decided.
inline void SetRunEncoding(Run& run, Encoding encoding) {
  run.screen.TextEncoding = encoding;
  run.encoding.MarkDecided();
}
// The random sequence the choice draws from.
inline RandomGenerator& RandomOf(Run& run) { return run.random; }

// ---- The options, as the command line set them.

struct RunOptions {
  bool autoStarred = false;        // /A
  bool screenOnly = false;         // /B
  bool helpRequested = false;      // /? and /H
  bool showMenu = true;            // not /K
  bool expandPlaceholders = true;  // not /M
  bool searchPath = false;         // /P
  bool selectFiles = false;        // /S
  bool prependToMail = false;      // /V
  bool askAll = false;             // /W
  char mailMode = ' ';             // X, Y or Z; blank without a mail file
};
inline RunOptions Options(const Run& run) {
  RunOptions o;
  o.autoStarred = run.options.AutoStarred;
  o.screenOnly = run.options.ScreenOnly;
  o.helpRequested = run.options.HelpRequested;
  o.showMenu = run.options.ShowMenu;
  o.expandPlaceholders = run.options.ExpandPlaceholders;
  o.searchPath = run.options.SearchPath;
  o.selectFiles = run.options.SelectFiles;
  o.prependToMail = run.options.PrependToMail;
  o.askAll = run.options.AskAll;
  o.mailMode = run.options.MailMode;
  return o;
}
// Sets every option as given (read them with Options first to change one).
inline void SetOptions(Run& run, const RunOptions& o) {
  run.options.AutoStarred = o.autoStarred;
  run.options.ScreenOnly = o.screenOnly;
  run.options.HelpRequested = o.helpRequested;
  run.options.ShowMenu = o.showMenu;
  run.options.ExpandPlaceholders = o.expandPlaceholders;
  run.options.SearchPath = o.searchPath;
  run.options.SelectFiles = o.selectFiles;
  run.options.PrependToMail = o.prependToMail;
  run.options.AskAll = o.askAll;
  run.options.MailMode = o.mailMode;
}
// The options the command line held that the program does not know, with
// their prefix (code page 437), empty when there were none.
inline std::string BadOptions(const Run& run) { return run.setup.BadOptionsText.str(); }

// ---- The names of the run's files (code page 437 unless said otherwise).

struct RunNames {
  std::string definition;          // completed and upper-cased
  std::string definitionSpelling;  // as given, where code page 437 cannot hold it; else empty
  std::string mail;
  std::string mailSpelling;
  std::string temp;         // the mail file's new contents are written there
  std::string input;        // the file open for reading, on disk (UTF-8)
  std::string programDir;   // ends with "/"
  std::string programName;  // without extension
};
inline RunNames FileNames(const Run& run) {
  return {run.names.definition.name, run.names.definition.spelling, run.names.mail.name, run.names.mail.spelling,
          run.names.TmpFileName,     run.files.inFileName,          run.names.ProgDir,   run.names.ProgName};
}

// ---- The screen and the end of the run.

// Whether an error stopped the run (the phase reports once and ends).
inline bool Stopped(const Run& run) { return run.report.StopFlag; }
// The screen lines the run counts as written so far, and at its start.
inline int LinesUsed(const Run& run) { return run.screen.ScreenLinesUsed; }
inline int StartLinesUsed() {
  MemoryConsole console;
  return Screen(console).ScreenLinesUsed;
}
// The attribute that highlights (the reverse of the screen's own).
inline std::uint8_t HighlightAttr(const Run& run) { return run.screen.HighlightAttr; }
// The run's encoding, as the definition file decided it.
inline Encoding RunEncoding(const Run& run) { return run.screen.TextEncoding; }
// Whether every "*" block is taken without asking: /A, or switched on the
// menu or at a block's prompt.
inline bool AutoStarred(const Run& run) { return run.options.AutoStarred; }
inline void SetAutoStarred(Run& run, bool on) { run.options.AutoStarred = on; }

// ---- Files and their reports.

// The line number reports name, of the file being read.
inline std::uint64_t LineNumber(const Run& run) { return run.report.LineNo; }
inline void SetLineNumber(Run& run, std::uint64_t lineNo) { run.report.LineNo = lineNo; }
// The error code of the last file access (0: none).
inline std::uint16_t LastIoResult(const Run& run) { return run.files.LastIoResult; }
inline void SetLastIoResult(Run& run, std::uint16_t code) { run.files.LastIoResult = code; }
// The file OpenInputFile opened.
inline bool InputOpen(const Run& run) { return run.files.InFile.IsOpen(); }
inline LineReader& InputFile(Run& run) { return run.files.InFile; }
// The file the stored texts' file destination writes to.
inline LineWriter& OutputFile(Run& run) { return run.files.OutFile; }

// ---- The screen's and the reports' routines, on the run's screen.

inline void WriteText(Run& run, std::string_view text) { bausatz::WriteText(run.screen, text); }
inline void WriteLine(Run& run, std::string_view text) { bausatz::WriteLine(run.screen, text); }
inline void WriteCell(Run& run, unsigned char c) { bausatz::WriteCell(run.screen, c); }
inline int WriteLineRows(Run& run, std::string_view text) { return bausatz::WriteLineRows(run.screen, text); }
inline void SetTextAttr(Run& run, std::uint8_t attr) { bausatz::SetTextAttr(run.screen, attr); }
inline unsigned char PromptKey(Run& run, std::string_view prompt) { return bausatz::PromptKey(run.screen, prompt); }
inline unsigned char PromptKey(Run& run, const unsigned char* text, std::uint16_t key) {
  return bausatz::PromptKey(run.screen, text, key);
}
inline unsigned char ReadKey(Run& run) { return bausatz::ReadKey(run.screen); }
inline bool ResizeKeyPending(Run& run) { return bausatz::ResizeKeyPending(run.screen); }
inline void WaitForKey(Run& run) { bausatz::WaitForKey(run.screen); }
inline void ReadInputLine(Run& run, Str255& text, std::uint8_t width, std::uint64_t& lineCount,
                          std::string_view prompt = {}) {
  bausatz::ReadInputLine(run.screen, text, width, lineCount, prompt);
}
inline void EraseLinesUp(Run& run, std::uint64_t count, std::uint8_t column) {
  bausatz::EraseLinesUp(run.screen, count, column);
}
inline std::string StoredText(Run& run, const unsigned char* text, std::uint16_t key) {
  return bausatz::StoredText(run.screen, text, key);
}
inline void ShowStoredLine(Run& run, const unsigned char* text, std::uint16_t key) {
  bausatz::ShowStoredLine(run.screen, text, key);
}
inline void ShowStoredText(Run& run, const unsigned char* text, std::uint16_t key) {
  bausatz::ShowStoredText(run.screen, text, key);
}
[[noreturn]] inline void HaltProgram(Run& run, int exitCode) { bausatz::HaltProgram(run.screen, exitCode); }
inline void ReportOutOfMemory(Run& run) { bausatz::ReportOutOfMemory(run.screen); }
inline void ReportError(Run& run, int code, std::string_view text) { bausatz::ReportError(run.report, code, text); }

// Whether a block of this mode asks on the screen, under the run's options.
inline bool IsInteractiveMode(const Run& run, char mode) { return bausatz::IsInteractiveMode(run.options, mode); }

// ---- Phases alone, as the run order runs them.

// The macro file read as the mail phase reads it: a file without a header
// makes the run one of mode X.
inline void ReadMacroFile(Run& run) {
  if (!bausatz::ReadMacroFile(run)) run.options.MailMode = 'X';
}

// The definition file read; one that cannot be opened shows the help and
// ends the run, as the run order has it.
inline void ReadDefinitionFile(Run& run) {
  if (!bausatz::ReadDefinitionFile(run)) {
    ShowHelp(run);
    bausatz::HaltProgram(run.screen, 1);
  }
}

// ---- Stored texts, decoded as the run decodes them and delivered where a
// test looks for them: on the screen (a line, or at the cursor), as a line
// of the output file, as the list of unknown options, into one of the
// look-up tables (cut to its size); kDecodeOnly only decodes and checks.

enum StoredTextPlace : int {
  ToConsoleLine = 0,
  ToConsoleText = 1,
  ToOutFile = 2,
  ToBadOptionsText = 3,
  ToPlaceholderNames = 5,
  ToMonthNames = 6,
  ToWeekdayNames = 7,
  kDecodeOnly = 8,
};
inline void UnscrambleText(Run& run, const unsigned char* text, std::uint16_t key, int place) {
  switch (place) {
    case ToConsoleLine: ShowStoredLine(run, text, key); break;
    case ToConsoleText: ShowStoredText(run, text, key); break;
    case ToOutFile: run.files.OutFile.WriteLine(StoredText(run, text, key)); break;
    case ToBadOptionsText: run.setup.BadOptionsText = StoredText(run, text, key); break;
    case ToPlaceholderNames: AssignTable(run.macros.PlaceholderNames, StoredText(run, text, key)); break;
    case ToMonthNames: AssignTable(run.macros.MonthNames, StoredText(run, text, key)); break;
    case ToWeekdayNames: AssignTable(run.macros.WeekdayNames, StoredText(run, text, key)); break;
    default: StoredText(run, text, key); break;
  }
}
inline void SetBadOptions(Run& run, std::string_view text) { run.setup.BadOptionsText = text; }
inline std::string PlaceholderTable(const Run& run) {
  return std::string(run.macros.PlaceholderNames.begin(), run.macros.PlaceholderNames.end());
}
inline std::string MonthTable(const Run& run) {
  return std::string(run.macros.MonthNames.begin(), run.macros.MonthNames.end());
}
inline std::string WeekdayTable(const Run& run) {
  return std::string(run.macros.WeekdayNames.begin(), run.macros.WeekdayNames.end());
}

// ---- What the definition file's reading produced.

// The output files in the header's order (the list's first entry, and
// the whole list).
inline const OutputFileEntry* FirstOutputFile(const Run& run) { return run.store.OutputFileList; }
inline OutputFileEntry* FirstOutputFile(Run& run) { return run.store.OutputFileList; }
inline std::vector<const OutputFileEntry*> OutputFiles(const Run& run) {
  std::vector<const OutputFileEntry*> out;
  for (const OutputFileEntry* e = run.store.OutputFileList; e != nullptr; e = e->next) out.push_back(e);
  return out;
}
// Where a store test links its own entries in.
inline OutputFileEntry*& OutputFileLink(Run& run) { return run.store.OutputFileList; }
// The count the header kept, and whether a name stood twice.
inline std::uint64_t OutputFileCount(const Run& run) { return run.definitions.OutputFileCount; }
inline bool DuplicateNameSeen(const Run& run) { return run.definitions.DuplicateNameSeen; }
// The section the reader was in at its end.
inline SectionKind CurrentSection(const Run& run) { return run.definitions.CurrentSection; }
// The definition file's bytes as read into memory.
inline std::string_view DefinitionBytes(const Run& run) {
  return std::string_view(run.store.fileText, run.store.fileSize);
}
// The store, for its routines (LineAt, StoreText, AppendBlock, ...), and its memory.
inline const StoreState& StoreOf(const Run& run) { return run.store; }
inline StoreState& StoreOf(Run& run) { return run.store; }
inline std::uint64_t MemoryUsed(const Run& run) { return run.store.arena.Used(); }
inline std::uint64_t MemoryFree(const Run& run) { return run.store.arena.Free(); }
inline Arena& MemoryOf(Run& run) { return run.store.arena; }

// ---- The tokenizer of header and marker lines, and the look-up of names.

// Scanning starts at the line's first byte.
inline void StartTokens(Run& run, std::string_view line) {
  run.definitions.tokens.tokenLine = line;
  run.definitions.tokens.TokenPos = 1;
}
// The token last scanned (upper-cased, cut), as typed, and where the scan
// stands (1-based).
inline std::string CurrentToken(const Run& run) { return std::string(run.definitions.tokens.Token.view()); }
inline std::string_view TokenAsTyped(const Run& run) { return run.definitions.tokens.TokenText; }
inline std::uint32_t TokenPosition(const Run& run) { return run.definitions.tokens.TokenPos; }
// The token FindOutputFile(run) looks up.
inline void SetToken(Run& run, std::string_view token) { run.definitions.tokens.Token = token; }
// The look-up of that token: 1 by name, 2 by abbreviation, 0 none; and
// what it finds (a look-up changes nothing): the entry (none: null) and
// its position.
inline int FindOutputFile(Run& run) { return bausatz::FindOutputFile(run).result; }
inline const OutputFileEntry* FoundEntry(const Run& run) {
  return run.definitions.outputFiles.Find(run.definitions.tokens.Token).entry;
}
inline std::uint64_t FoundPosition(const Run& run) {
  return run.definitions.outputFiles.Find(run.definitions.tokens.Token).position;
}

// ---- What the macro file's reading produced.

// The macro list's texts in order, each the stored form: the name's length
// as a character, then "%NAME=value".
inline std::vector<std::string> MacroTexts(const Run& run) {
  std::vector<std::string> out;
  for (const TextLine* l = run.macros.MacroList; l != nullptr; l = l->next) out.emplace_back(View(l->text));
  return out;
}
// The list itself, for a walk through it as the expansion walks.
inline const TextLine* FirstMacro(const Run& run) { return run.macros.MacroList; }
// Appends a text in that form to the list, as the macro file's reader does.
inline void AppendMacro(Run& run, std::string_view text) {
  TextLine* tail = run.macros.MacroList;
  while (tail != nullptr && tail->next != nullptr) tail = tail->next;
  AppendLine(run.store, run.macros.MacroList, tail, text);
}
// Empties the list (its texts stay in the arena).
inline void ClearMacros(Run& run) { run.macros.MacroList = nullptr; }
// The macro file's header word, upper-cased.
inline std::string MailHeaderWord(const Run& run) { return std::string(View(run.macros.MailHeaderWord)); }
// Whether the mail file is still to be chosen by the header word.
inline bool FileChoicePending(const Run& run) { return run.macros.FileChoicePending; }
inline void SetFileChoicePending(Run& run, bool pending) { run.macros.FileChoicePending = pending; }

// ---- The choice and the output, for tests of their routines alone.

// The file whose blocks are chosen, and the end of its current group.
inline void SetCurrentFile(Run& run, OutputFileEntry& entry) { run.output.currentFile = &entry; }
inline void StartGroup(Run& run, OutputFileEntry& entry, std::uint64_t groupEnd) {
  run.output.currentFile = &entry;
  run.output.groupEnd = groupEnd;
}
// The state of the choice and the column layout those routines share.
inline OutputState& OutputOf(Run& run) { return run.output; }

}  // namespace bausatz::testing

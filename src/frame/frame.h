// The program frame: option flags, file names, screen and clock values of
// the run; console routines, error reports, file access, stored texts.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/directory_listings.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/fixed_string.h"
#include "platform/random.h"
#include "platform/text.h"

namespace bausatz {

struct Run;

constexpr std::uint16_t HiddenCursorShape = 0x0100;
constexpr std::uint16_t VisibleCursorShape = 0x0607;
constexpr int PlaceholderCount = 11;

// Where UnscrambleText delivers a decoded text.
enum UnscrambleMode : int {
  ToConsoleLine = 0,
  ToConsoleText = 1,
  ToOutFile = 2,
  ToBadOptionsText = 3,
  ToParamBuf = 4,
  ToPlaceholderNames = 5,
  ToMonthNames = 6,
  ToWeekdayNames = 7,
};

struct FrameState {
  // Option flags.
  bool AutoStarred = false;
  bool ScreenOnly = false;
  bool HelpRequested = false;
  bool VersionRequested = false;  // --version
  bool ShowMenu = true;
  bool ExpandPlaceholders = true;
  bool SearchPath = false;
  bool SelectFiles = false;
  bool PrependToMail = false;
  bool AskAll = false;
  // /U and /C: a pure ASCII definition file makes a UTF-8 or a CP437 run
  // (the later of the two on the command line counts).
  bool ForceUtf8 = false;
  bool ForceCp437 = false;

  // File names and mail mode; names are whole paths, as long as the
  // system allows.
  char MailMode = ' ';
  std::string MailFileName;
  std::string DefFileName;
  std::string ProgDir;  // ends with the path separator
  std::string ProgName;
  std::string TmpFileName;
  // A name from the command line that CP437 cannot hold (a character
  // without a cell, bytes that are no UTF-8) keeps the spelling given,
  // beside its CP437 form: the disk and a UTF-8 run's messages take it.
  // Empty for every other name.
  std::string DefFileSpelling;
  std::string DefFileGiven;  // the definition file's name as the command line gave it (UTF-8)
  std::string MailFileSpelling;
  // DefFileName and MailFileName in the letters given, before they were
  // upper-cased (CP437): messages show a part not on disk (yet) so.
  std::string DefFileTyped;
  std::string MailFileTyped;

  // Screen state.
  std::uint8_t ScreenRows = 25;
  int ScreenLinesUsed = 5;
  std::uint16_t SavedCursorShape = VisibleCursorShape;
  std::uint8_t HighlightAttr = 0x70;

  // Clock values, read once at start-up.
  std::uint16_t Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
  std::uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;

  bool StopFlag = false;
  Str126 BadOptionsText;
  Str128 ParamBuf;

  // Files.
  Str255 CurrentLine;
  std::uint64_t LineNo = 0;
  std::uint16_t LastIoResult = 0;
  LineReader InFile;
  LineWriter OutFile;
  // The names of the open files as the messages show them, on disk (UTF-8).
  std::string inFileName;
  std::string outFileName;
  // The mail file and the macro file change only at the end of a run that
  // ends with exit code 0, together: until then their new contents wait.
  Replacement* outWaitsIn = nullptr;         // OutFile's new contents go there when closed, else in place
  Replacement pendingTemp;                   // the mail file's new contents, just closed
  Replacement mailBase;                      // the mail file's new contents, waiting for the end of the run
  Replacement macroFile;                     // the macro file's new contents, waiting for the end of the run
  FileLock mailLock;                         // from the mail phase to the end: no other run merges meanwhile
  FileLock macroLock;                        // the same for the macro file a run writes
  std::set<std::string> writtenDirectories;  // synced once at the end of the run
  // The directories output files are looked up in, each listed once.
  DirectoryListings listings;

  // The look-up tables, decoded at start-up.
  std::array<unsigned char, 55> PlaceholderNames{};
  std::array<unsigned char, 120> MonthNames{};
  std::array<unsigned char, 77> WeekdayNames{};

  RandomGenerator Random;

  // The run's encoding is the definition file's, decided once while it is
  // read; until then the run counts in CP437. Names the frame keeps
  // (DefFileName, MailFileName, ...) stay CP437 in every run.
  Encoding TextEncoding = Encoding::Cp437;
  bool encodingDecided = false;
  bool localeUtf8 = false;             // the user's locale is a UTF-8 one (read at start-up)
  bool outputBom = false;              // the definition file began with a BOM
  std::string outputLineEnd = "\r\n";  // of output files; a UTF-8 run takes the definition file's

  // How the run is set up (not options of the user).
  std::string programPath;     // the program's own file
  bool verifyProgram = false;  // check the program file's trailer
  bool fixedClock = false;     // tests: keep the clock values given
  ClockReading clockReading;   // the clock when fixedClock is set
};

// Console output and prompts.
void WriteText(Run& run, std::string_view text);
void WriteLine(Run& run, std::string_view text);
void WriteCell(Run& run, unsigned char c);
// Shows the prompt, reads one key (a to z upper-cased, 0 for an extended
// key whose scan code the next read gives) and clears the prompt's row.
// With key 0 the prompt is plain text, else a stored text with its key.
unsigned char PromptKey(Run& run, std::string_view prompt);
unsigned char PromptKey(Run& run, const unsigned char* scrambled, std::uint16_t key);
// One key from the keyboard, as PromptKey reads it, without a prompt.
unsigned char ReadKey(Run& run);
// Whether the key just read (0) was the screen's resize: its scan code
// kScanResize comes with the next ReadKey.
bool ResizeKeyPending(const Run& run);
void WaitForKey(Run& run);
// The prompt (plain text) is written first, on the input's row; Ctrl-C
// there asks the cancel question and then writes prompt and text again.
void ReadInputLine(Run& run, Str255& text, std::uint8_t width, std::uint64_t& lineCount, std::string_view prompt = {});
// Ctrl-C was read: asks on the cursor's line (cleared first) whether to
// cancel the run without writing. J throws RunCancelled; N or Esc clear
// the question and give back, the cursor at column 1 of that row.
void AskCancel(Run& run);
void EraseLinesUp(Run& run, std::uint64_t count, std::uint8_t column);
// A run that is to draw more than its start-up lines needs a screen of
// kMinColumns: on a narrower one it says so and ends with exit code 1.
void RequireWidth(Run& run);
void ClearToEol(Run& run);
void GotoColumn(Run& run, int column);
void SetTextAttr(Run& run, std::uint8_t attr);
void RestoreTextAttr(Run& run);

// Error reports and the end of the run.
void ReportError(Run& run, int code, std::string_view text);
// The lines of one file that were cut to the bytes a line keeps: how many,
// and the first one's number, for one report once the file is read. A line
// is counted once, however often it is cut.
struct CutLines {
  std::uint64_t count = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // the number noted last
  void Note(std::uint64_t lineNo) {
    if (count != 0 && lineNo == last) return;
    if (count++ == 0) first = lineNo;
    last = lineNo;
  }
};
// Writes that report (nothing when no line was cut); `file` names the
// file after the line's number (" der Mail-Datei"), empty for the
// definition file. The run goes on.
void ReportCutLines(Run& run, const CutLines& cut, std::string_view file = {});
// The end of a run whose store ran out of its budget (OutOfBudget): the
// report of too little memory where the cursor stands, and the screen as
// HaltProgram leaves it; the run ends with exit code 1.
void ReportOutOfMemory(Run& run);
[[noreturn]] void HaltProgram(Run& run, int exitCode);
struct ProgramHalt {
  int exitCode;
};
// Thrown when the user answers J to the cancel question: the run unwinds
// to RunProgram, commits nothing more, and ends as by SIGINT.
struct RunCancelled {};

// Files.
// `given`: the name's spelling from the command line (empty when CP437
// holds it); without it, the definition file's name takes its own.
// `contents`: the disk path the contents are read from, where that is not
// the name's (new contents that wait for their commit).
bool OpenInputFile(Run& run, std::string_view name, std::string_view description, EndMark mark = EndMark::First,
                   const std::string* given = nullptr, const std::string& contents = {});
// The disk path of a frame name (CP437), or of its spelling when it has one.
std::string NamePath(std::string_view name, std::string_view spelling);
std::string MailFilePath(const Run& run);
// The first line end of the mail file, as FirstLineEnd gives it.
std::string MailFileLineEnd(const Run& run, int& error);
// A frame name (CP437) as it is on disk, for messages (UTF-8): each
// component that exists in the spelling of its directory entry, the rest
// in the letters given (the definition and the mail file's typed forms),
// or as the spelling from the command line gives it.
std::string DiskName(const Run& run, std::string_view name, std::string_view spelling);
// A path (UTF-8) as the screen shows it in the run's encoding; a CP437 run
// shows a character without a cell as "?".
std::string ShownPath(const Run& run, std::string_view path);
// DiskName as the screen shows it.
std::string ShownName(const Run& run, std::string_view name, std::string_view spelling);
std::string ShownMailName(const Run& run);
void CloseInputFile(Run& run);
// The new contents of an output file (or the macro file): they take its
// place when it is closed. The directories of its path are found without
// regard to letter case, its own name only as spelled. An output file's names are in the run's encoding, other names in
// CP437.
void OpenOutputFile(Run& run, std::string_view name, std::string_view diskName = {}, FileMode newMode = 0666,
                    Encoding nameEncoding = Encoding::Cp437);
// The new contents of the mail file, written beside it (TmpFileName);
// appendAt as for Replacement::Begin.
void OpenTemporaryFile(Run& run, FileOffset appendAt = kNoAppend);
// The new contents of the macro file, which wait in macroFile when closed.
void OpenMacroFile(Run& run);
// Closes the output file: an output file's new contents take its place, the
// mail file's wait in pendingTemp, the macro file's in macroFile.
void CloseOutputFile(Run& run);
// Reports a failed read of the mail file: it stays as it was.
void ReportMailReadFailure(Run& run, int error);
// The mail file's new contents just closed wait for the end of the run.
void ReplaceMailFile(Run& run);
// The same for the mail file without its header.
void KeepMailBase(Run& run);
// The disk path of the mail file's contents as the merge takes them: the
// new contents that wait, else the mail file.
std::string MailContentsPath(const Run& run);
// The same for the macro file, named as a frame name.
std::string MacroContentsPath(const Run& run, std::string_view name);
// Locks the mail file, and in the modes that write it the macro file, for
// the rest of the run; a file another run holds is reported (false).
bool LockMailFiles(Run& run, std::string_view macroName);
// At the end of the run: after exit code 0 (and without /B) the macro
// file's, then the mail file's new contents take their places; after any
// other end both stay as they were. False (reported) when a commit fails.
bool FinishMailFiles(Run& run, int exitCode);
// Completes a name as the definition file's is completed; its spelling
// (if given and not empty) the same way. `typed` (if given) receives the
// name completed before it is upper-cased.
void ResolveFileName(Run& run, std::string& name, std::string_view defaultExtension, std::string* spelling = nullptr,
                     std::string* typed = nullptr);
// Writes the text as a line and gives the screen rows it took, its line
// end included, as the screen wrapped it.
int WriteLineRows(Run& run, std::string_view text);
std::string Quoted(std::string_view name);

// Stored texts.
void UnscrambleText(Run& run, const unsigned char* text, std::uint16_t key, int destination);
// A stored text in the run's encoding, for a line made of several pieces.
std::string LocalText(Run& run, const unsigned char* text, std::uint16_t key);
void ShowHelp(Run& run);
// The name and version, the copyright and the licence on standard output.
void ShowVersion(Run& run);
// The records of the decoded tables: a placeholder's name by its index
// (1 to PlaceholderCount), a month's by its number (1 to 12), a
// weekday's by the clock's day of the week (0 for Sunday to 6).
std::string_view PlaceholderName(const Run& run, int index);
std::string_view MonthName(const Run& run, int month);
std::string_view WeekdayName(const Run& run, int day);

// The run's encoding.
// Decides it and sets every part of the run to it: the definition file's
// bytes above 7F (what its reader found); for a pure ASCII file /U or /C,
// else the mail file's encoding, else the macro file's, else the locale
// (UTF-8 or not), else CP437.
void DecideRunEncoding(Run& run, FileEncoding found);
// While the definition file is read: decides now, looking ahead in the
// file, when the reader has not yet met a byte above 7F.
void EnsureRunEncoding(Run& run);
// A CP437 text (stored texts, the messages' words, the frame's names) in
// the run's encoding.
std::string Local(const Run& run, std::string_view cp437);

// Start-up and the run order.
// The clock values of the run, as read once at start-up.
void SetClockValues(FrameState& frame, const ClockReading& clock);
void CollectBadOption(Run& run);
// args in CP437; `given` (if not empty) the same arguments as the system
// gave them (UTF-8), for the spelling of names CP437 cannot hold.
void ReadCommandLine(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given = {});
int RunProgram(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given = {});

}  // namespace bausatz

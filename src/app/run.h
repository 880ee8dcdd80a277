// One run of the tool: the console it talks to and the state of every
// subsystem. A test makes as many runs as it likes.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "app/encoding.h"
#include "app/startup.h"
#include "definitions/definitions.h"
#include "files/file_access.h"
#include "macros/macros.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/directory_listings.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/fixed_string.h"
#include "platform/random.h"
#include "platform/text.h"
#include "report/report.h"
#include "report/unscramble.h"
#include "store/store.h"
#include "ui/console_io.h"

namespace bausatz {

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

struct Run {
  // A memory budget of 0 takes the machine's.
  explicit Run(Console& c, std::uint64_t memoryBudget = 0) : console(c), store(memoryBudget) {}

  Console& console;
  FrameState frame;
  StoreState store;
  DefinitionState definitions;
  MacroState macros;
  OutputState output;
};

}  // namespace bausatz

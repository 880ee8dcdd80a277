// Start-up, the command line and the order of the phases.
#include <new>

#include "app/run.h"
#include "platform/data_dir.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/program_file.h"
#include "platform/signals.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

bool IsOptionLead(char c) { return c == '/' || c == '-' || c == '\\'; }

bool IsMailForm(std::string_view arg) {
  if (arg.size() <= 3) return false;
  unsigned char letter = UpcaseGermanChar(static_cast<unsigned char>(arg[1]));
  return (letter == 'X' || letter == 'Y' || letter == 'Z') && arg[2] == ':';
}

void SetOption(Run& run, unsigned char letter) {
  FrameState& f = run.frame;
  switch (letter) {
    case 'A': f.AutoStarred = true; break;
    case 'B': f.ScreenOnly = true; break;
    case '?':
    case 'H': f.HelpRequested = true; break;
    case 'K': f.ShowMenu = false; break;
    case 'M': f.ExpandPlaceholders = false; break;
    case 'P': f.SearchPath = true; break;
    case 'S': f.SelectFiles = true; break;
    case 'U':
      f.ForceUtf8 = true;
      f.ForceCp437 = false;
      break;
    case 'C':
      f.ForceCp437 = true;
      f.ForceUtf8 = false;
      break;
    case 'V': f.PrependToMail = true; break;
    case 'W': f.AskAll = true; break;
    default: CollectBadOption(run);
  }
}

// ProgName from the program's own path; ProgDir is the data directory,
// which is the program's own directory unless that is a system one.
void SplitProgramPath(Run& run) {
  FrameState& f = run.frame;
  const std::string& path = f.programPath;
  std::string dir(DirectoryPart(path));
  std::string file = Utf8ToCp437(path.substr(dir.size()));
  std::size_t dot = file.rfind('.');
  if (dot != std::string::npos && dot > 0) file.resize(dot);
  if (file.size() > 8) file.resize(8);  // the name of the default files: at most 8 characters
  f.ProgDir = Utf8ToCp437(DataDirectory(dir));
  f.ProgName = file;
}

void StartUp(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given) {
  FrameState& f = run.frame;
  Console& con = run.console;
  con.SetAttr(con.StartAttr());
  f.SavedCursorShape = con.CursorVisible() ? VisibleCursorShape : HiddenCursorShape;
  con.ShowCursor(false);
  f.ScreenRows = static_cast<std::uint8_t>(std::min(con.Rows(), 255));

  WriteLine(run, "");
  const std::int64_t titleMark = con.LineMark();
  UnscrambleText(run, texts::kTitle, texts::kTitleKey, ToConsoleLine);
  // The five lines counted from the start take a row each; a narrow screen
  // wraps the title.
  f.ScreenLinesUsed += static_cast<int>(con.LineMark() - titleMark) - 1;
  SplitProgramPath(run);
  f.localeUtf8 = LocaleIsUtf8();
  f.DefFileName.clear();
  f.DefFileSpelling.clear();
  f.DefFileTyped.clear();
  f.HighlightAttr = ((con.StartAttr() >> 4) & 7) == 7 ? 0x07 : 0x70;
  f.BadOptionsText.Clear();

  ReadCommandLine(run, args, given);

  f.StopFlag = false;
  if (f.verifyProgram && !VerifyProgramFile(f.programPath)) {
    WriteLine(run, "Die Programmdatei ist ver\x84ndert!");  // "verändert" in code page 437
    // After a deliberate change (strip, a patch) the trailer tool mends it.
    WriteLine(run,
              "Pr\x81"
              "fwert neu schreiben (nach strip): bausatz-trailer " +
                  Utf8ToCp437(f.programPath));
    HaltProgram(run, 1);
  }
  if (f.HelpRequested) {
    ShowHelp(run);
    HaltProgram(run, f.StopFlag ? 1 : 0);  // the help could not be written
  }
  if (f.VersionRequested) {
    ShowVersion(run);
    HaltProgram(run, f.StopFlag ? 1 : 0);
  }
  UnscrambleText(run, texts::kTooNarrow, texts::kTooNarrowKey, ToParamBuf);
  const std::string notice = f.ParamBuf.str();
  UnscrambleText(run, texts::kTooNarrowShort, texts::kTooNarrowShortKey, ToParamBuf);
  con.SetNarrowNotice(notice, f.ParamBuf.view());
  // The menu and the file display need the room: a screen too narrow for
  // them ends the run before anything is changed.
  if (f.ShowMenu || f.AskAll || f.ScreenOnly) RequireWidth(run);
  ResolveFileName(run, f.DefFileName, ".DAT", &f.DefFileSpelling, &f.DefFileTyped);
  SetClockValues(f, f.fixedClock ? f.clockReading : ReadClock());
  if (!f.BadOptionsText.empty()) {
    f.ScreenLinesUsed += WriteLineRows(run, f.BadOptionsText);
  }
  f.TmpFileName = std::string(DirectoryPart(f.MailFileName)) + f.ProgName + ".TMP";
  UnscrambleText(run, texts::kPlaceholderNames, texts::kPlaceholderNamesKey, ToPlaceholderNames);
  UnscrambleText(run, texts::kMonthNames, texts::kMonthNamesKey, ToMonthNames);
  UnscrambleText(run, texts::kWeekdayNames, texts::kWeekdayNamesKey, ToWeekdayNames);
  if (f.MailMode == ' ') {
    f.PrependToMail = false;
    const std::int64_t mark = con.LineMark();
    UnscrambleText(run, texts::kNoMailNotice, texts::kNoMailNoticeKey, ToConsoleLine);
    f.ScreenLinesUsed += static_cast<int>(con.LineMark() - mark);
  }
}

void RunPhases(Run& run) {
  FrameState& f = run.frame;
  if (f.MailMode != ' ') RunMailPhase(run);
  if (f.StopFlag) HaltProgram(run, 1);
  if (f.MailMode == 'X') HaltProgram(run, 0);
  ReadDefinitionFile(run);
  if (f.StopFlag) HaltProgram(run, 1);
  RunSelection(run);
  HaltProgram(run, f.StopFlag ? 1 : 0);
}

}  // namespace

void RequireWidth(Run& run) {
  if (run.console.Columns() >= kMinColumns) return;
  WriteLine(run, run.console.NarrowNotice(run.console.Columns()));
  HaltProgram(run, 1);
}

void SetClockValues(FrameState& f, const ClockReading& c) {
  f.Hour = c.hour;
  f.Minute = c.minute;
  f.Second = c.second;
  f.Hundredths = c.hundredths;
  f.Year = c.year;
  f.Month = c.month;
  f.Day = c.day;
  f.DayOfWeek = c.dayOfWeek;
}

void CollectBadOption(Run& run) {
  FrameState& f = run.frame;
  if (f.BadOptionsText.empty())
    UnscrambleText(run, texts::kBadOptionsPrefix, texts::kBadOptionsPrefixKey, ToBadOptionsText);
  f.BadOptionsText.Append(' ');
  f.BadOptionsText.Append(f.ParamBuf);
}

void ReadCommandLine(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given) {
  FrameState& f = run.frame;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // The argument as given, where its CP437 form lost something.
    std::string_view spelling;
    if (k < given.size() && Cp437ToUtf8(arg) != given[k]) spelling = given[k];
    f.ParamBuf = arg;  // an unrecognised option is listed from here
    std::string_view p = arg;
    if (p.empty()) continue;
    bool absolutePath = IsAbsolutePathWord(p) && !IsMailForm(p);
    if (p == "--help") {
      f.HelpRequested = true;  // the GNU spellings beside the DOS ones
    } else if (p == "--version") {
      f.VersionRequested = true;
    } else if (IsOptionLead(p[0]) && !absolutePath) {
      if (p.size() == 2) {
        SetOption(run, UpcaseGermanChar(static_cast<unsigned char>(p[1])));
      } else if (IsMailForm(p)) {
        f.MailMode = static_cast<char>(UpcaseGermanChar(static_cast<unsigned char>(p[1])));
        f.MailFileTyped = p.substr(3);
        f.MailFileName = UpcaseGerman(f.MailFileTyped);
        f.MailFileSpelling = spelling.substr(std::min<std::size_t>(3, spelling.size()));
      } else {
        CollectBadOption(run);
      }
    } else if (f.DefFileName.empty()) {
      f.DefFileName = p;
      f.DefFileGiven = spelling.empty() ? Cp437ToUtf8(p) : std::string(spelling);
      f.DefFileSpelling = spelling;
    }
  }
}

int RunProgram(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given) {
  int exitCode = 0;
  try {
    StartUp(run, args, given);
    RunPhases(run);
  } catch (const ProgramHalt& halt) {
    exitCode = halt.exitCode;
  } catch (const OutOfBudget&) {
    ReportOutOfMemory(run);
    exitCode = 1;
  } catch (const std::bad_alloc&) {
    // The machine ran out before the budget did: the same stop as the guard's.
    WriteLine(run, "Zu wenig Speicher!");
    exitCode = 1;
  } catch (const RunCancelled&) {
    // Cancelled by the user: as after a signal, nothing more is committed.
    exitCode = kExitCancelled;
  } catch (const TerminalGone&) {
    // Nobody answers any more: nothing more of the run is committed.
    exitCode = kExitTerminalGone;
  }
  FrameState& f = run.frame;
  f.InFile.Close();
  f.OutFile.Abandon();
  const bool mailWaiting = f.mailBase.Active(), macroWaiting = f.macroFile.Active();
  if (!FinishMailFiles(run, exitCode)) exitCode = 1;
  // What the run wrote, unless it ended as by a signal.
  if (exitCode != kExitCancelled && exitCode != kExitTerminalGone)
    ShowSummary(run, exitCode == 0 && mailWaiting, exitCode == 0 && macroWaiting);
  SyncDirectories(f.writtenDirectories);
  f.writtenDirectories.clear();
  run.console.Flush();
  return exitCode;
}

}  // namespace bausatz

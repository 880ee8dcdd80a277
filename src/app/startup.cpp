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

// arg: the option as written, for the list of those not known.
void SetOption(Run& run, unsigned char letter, std::string_view arg) {
  switch (letter) {
    case 'A': run.options.AutoStarred = true; break;
    case 'B': run.options.ScreenOnly = true; break;
    case '?':
    case 'H': run.options.HelpRequested = true; break;
    case 'K': run.options.ShowMenu = false; break;
    case 'M': run.options.ExpandPlaceholders = false; break;
    case 'P': run.options.SearchPath = true; break;
    case 'S': run.options.SelectFiles = true; break;
    case 'U':
      run.options.ForceUtf8 = true;
      run.options.ForceCp437 = false;
      break;
    case 'C':
      run.options.ForceCp437 = true;
      run.options.ForceUtf8 = false;
      break;
    case 'V': run.options.PrependToMail = true; break;
    case 'W': run.options.AskAll = true; break;
    default: CollectBadOption(run, arg);
  }
}

// ProgName from the program's own path; ProgDir is the data directory,
// which is the program's own directory unless that is a system one.
void SplitProgramPath(Run& run) {
  const std::string& path = run.setup.programPath;
  std::string dir(DirectoryPart(path));
  std::string file = Utf8ToCp437(path.substr(dir.size()));
  std::size_t dot = file.rfind('.');
  if (dot != std::string::npos && dot > 0) file.resize(dot);
  if (file.size() > 8) file.resize(8);  // the name of the default files: at most 8 characters
  run.names.ProgDir = Utf8ToCp437(DataDirectory(dir));
  run.names.ProgName = file;
}

void StartUp(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given) {
  Console& con = run.console;
  con.SetAttr(con.StartAttr());
  run.screen.SavedCursorShape = con.CursorVisible() ? VisibleCursorShape : HiddenCursorShape;
  con.ShowCursor(false);
  run.screen.ScreenRows = static_cast<std::uint8_t>(std::min(con.Rows(), 255));

  WriteLine(run.screen, "");
  const std::int64_t titleMark = con.LineMark();
  ShowStoredLine(run.screen, texts::kTitle, texts::kTitleKey);
  // The five lines counted from the start take a row each; a narrow screen
  // wraps the title.
  run.screen.ScreenLinesUsed += static_cast<int>(con.LineMark() - titleMark) - 1;
  SplitProgramPath(run);
  run.setup.localeUtf8 = LocaleIsUtf8();
  run.names.definition = FileName();
  run.screen.HighlightAttr = ((con.StartAttr() >> 4) & 7) == 7 ? 0x07 : 0x70;
  run.setup.BadOptionsText.Clear();

  ReadCommandLine(run, args, given);

  run.report.StopFlag = false;
  if (run.setup.verifyProgram && !VerifyProgramFile(run.setup.programPath)) {
    WriteLine(run.screen, "Die Programmdatei ist ver\x84ndert!");  // "verändert" in code page 437
    // After a deliberate change (strip, a patch) the trailer tool mends it.
    WriteLine(run.screen,
              "Pr\x81"
              "fwert neu schreiben (nach strip): bausatz-trailer " +
                  Utf8ToCp437(run.setup.programPath));
    HaltProgram(run.screen, 1);
  }
  if (run.options.HelpRequested) {
    ShowHelp(run);
    HaltProgram(run.screen, run.report.StopFlag ? 1 : 0);  // the help could not be written
  }
  if (run.options.VersionRequested) {
    ShowVersion(run);
    HaltProgram(run.screen, run.report.StopFlag ? 1 : 0);
  }
  con.SetNarrowNotice(StoredText(run.screen, texts::kTooNarrow, texts::kTooNarrowKey),
                      StoredText(run.screen, texts::kTooNarrowShort, texts::kTooNarrowShortKey));
  // The menu and the file display need the room: a screen too narrow for
  // them ends the run before anything is changed.
  if (run.options.ShowMenu || run.options.AskAll || run.options.ScreenOnly) RequireWidth(run.screen);
  ResolveFileName(run, run.names.definition, ".DAT");
  SetClockValues(run.clock, run.clock.Now());
  if (!run.setup.BadOptionsText.empty()) {
    run.screen.ScreenLinesUsed += WriteLineRows(run.screen, run.setup.BadOptionsText);
  }
  run.names.TmpFileName = std::string(DirectoryPart(run.names.mail.name)) + run.names.ProgName + ".TMP";
  DecodeNameTables(run);
  if (run.options.MailMode == ' ') {
    run.options.PrependToMail = false;
    const std::int64_t mark = con.LineMark();
    ShowStoredLine(run.screen, texts::kNoMailNotice, texts::kNoMailNoticeKey);
    run.screen.ScreenLinesUsed += static_cast<int>(con.LineMark() - mark);
  }
}

void RunPhases(Run& run) {
  if (run.options.MailMode != ' ') RunMailPhase(run);
  if (run.report.StopFlag) HaltProgram(run.screen, 1);
  if (run.options.MailMode == 'X') HaltProgram(run.screen, 0);
  if (!ReadDefinitionFile(run)) {
    ShowHelp(run);
    HaltProgram(run.screen, 1);
  }
  if (run.report.StopFlag) HaltProgram(run.screen, 1);
  RunSelection(run);
  HaltProgram(run.screen, run.report.StopFlag ? 1 : 0);
}

}  // namespace

void SetClockValues(ClockValues& clock, const ClockReading& c) {
  clock.Hour = c.hour;
  clock.Minute = c.minute;
  clock.Second = c.second;
  clock.Hundredths = c.hundredths;
  clock.Year = c.year;
  clock.Month = c.month;
  clock.Day = c.day;
  clock.DayOfWeek = c.dayOfWeek;
}

void CollectBadOption(Run& run, std::string_view arg) {
  if (run.setup.BadOptionsText.empty())
    run.setup.BadOptionsText = StoredText(run.screen, texts::kBadOptionsPrefix, texts::kBadOptionsPrefixKey);
  run.setup.BadOptionsText.Append(' ');
  run.setup.BadOptionsText.Append(arg);
}

void ReadCommandLine(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given) {
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // The argument as given, where its CP437 form lost something.
    std::string_view spelling;
    if (k < given.size() && Cp437ToUtf8(arg) != given[k]) spelling = given[k];
    std::string_view p = arg;
    if (p.empty()) continue;
    bool absolutePath = IsAbsolutePathWord(p) && !IsMailForm(p);
    if (p == "--help") {
      run.options.HelpRequested = true;  // the GNU spellings beside the DOS ones
    } else if (p == "--version") {
      run.options.VersionRequested = true;
    } else if (IsOptionLead(p[0]) && !absolutePath) {
      if (p.size() == 2) {
        SetOption(run, UpcaseGermanChar(static_cast<unsigned char>(p[1])), arg);
      } else if (IsMailForm(p)) {
        run.options.MailMode = static_cast<char>(UpcaseGermanChar(static_cast<unsigned char>(p[1])));
        FileName& mail = run.names.mail;
        mail.typed = p.substr(3);
        mail.name = UpcaseGerman(mail.typed);
        mail.spelling = spelling.substr(std::min<std::size_t>(3, spelling.size()));
      } else {
        CollectBadOption(run, arg);
      }
    } else if (run.names.definition.name.empty()) {
      run.names.definition.name = p;
      run.names.definitionGiven = spelling.empty() ? Cp437ToUtf8(p) : std::string(spelling);
      run.names.definition.spelling = spelling;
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
    ReportOutOfMemory(run.screen);
    exitCode = 1;
  } catch (const std::bad_alloc&) {
    // The machine ran out before the budget did: the same stop as the guard's.
    WriteLine(run.screen, "Zu wenig Speicher!");
    exitCode = 1;
  } catch (const RunCancelled&) {
    // Cancelled by the user: as after a signal, nothing more is committed.
    exitCode = kExitCancelled;
  } catch (const TerminalGone&) {
    // Nobody answers any more: nothing more of the run is committed.
    exitCode = kExitTerminalGone;
  }
  run.files.InFile.Close();
  run.files.OutFile.Abandon();
  const bool mailWaiting = run.mail.mailBase.Active(), macroWaiting = run.macros.macroFile.Active();
  if (!FinishMailFiles(run, exitCode)) exitCode = 1;
  // What the run wrote, unless it ended as by a signal.
  if (exitCode != kExitCancelled && exitCode != kExitTerminalGone)
    ShowSummary(run, exitCode == 0 && mailWaiting, exitCode == 0 && macroWaiting);
  SyncDirectories(run.files.writtenDirectories);
  run.files.writtenDirectories.clear();
  run.console.Flush();
  return exitCode;
}

}  // namespace bausatz

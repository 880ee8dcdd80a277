// The one input file and the one output file of the run, the mail file's
// replacement, and the completion of file names.
#include <algorithm>
#include <optional>
#include <vector>

#include "app/run.h"
#include "platform/error_reasons.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "texts/stored_texts.h"

namespace bausatz {

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

std::string NamePath(std::string_view name, std::string_view spelling) {
  // A spelling goes to the disk as given where it names an entry; else it
  // is matched as output names of a UTF-8 run are.
  return spelling.empty() ? DiskPath(name) : DiskPath(spelling, nullptr, Encoding::Utf8);
}

std::string MailFilePath(const Run& run) { return NamePath(run.frame.MailFileName, run.frame.MailFileSpelling); }

std::string MailFileLineEnd(const Run& run, int& error) { return FirstLineEndOfPath(MailFilePath(run), error); }

namespace {

// The letters given for a frame name: the definition or the mail file's
// where it is that name, else the name itself.
std::string_view TypedForm(const FrameState& f, std::string_view name) {
  for (const std::string* typed : {&f.DefFileTyped, &f.MailFileTyped})
    if (!typed->empty() && UpcaseGerman(*typed) == name) return *typed;
  return name;
}

}  // namespace

std::string DiskName(const Run& run, std::string_view name, std::string_view spelling) {
  // A spelling is as the command line gave it: the rest not on disk stays so.
  if (!spelling.empty()) return DiskSpelling(spelling, spelling, Encoding::Utf8);
  return DiskSpelling(name, TypedForm(run.frame, name));
}

std::string ShownPath(const Run& run, std::string_view path) {
  return ConvertText(path, Encoding::Utf8, run.frame.TextEncoding);
}

std::string ShownName(const Run& run, std::string_view name, std::string_view spelling) {
  return ShownPath(run, DiskName(run, name, spelling));
}

std::string ShownMailName(const Run& run) { return ShownName(run, run.frame.MailFileName, run.frame.MailFileSpelling); }

namespace {

bool IsRefusal(int error) { return error == kLinkNotFollowed || error == kNameChanged; }

void ReportRefusal(Run& run, int error, std::string_view description, std::string_view name) {
  if (error == kLinkNotFollowed)
    UnscrambleText(run, texts::kLinkNotFollowed, texts::kLinkNotFollowedKey, ToParamBuf);
  else
    UnscrambleText(run, texts::kNameChanged, texts::kNameChangedKey, ToParamBuf);
  // The system's words for it: access denied for a link it would not
  // follow, a name taken for one that changed.
  ReportError(run, error == kLinkNotFollowed ? AccessDeniedCode() : NameTakenCode(),
              Local(run, std::string(description) + " ") + Quoted(name) + Local(run, run.frame.ParamBuf));
}

}  // namespace

bool OpenInputFile(Run& run, std::string_view name, std::string_view description, EndMark mark,
                   const std::string* given, const std::string& contents) {
  FrameState& f = run.frame;
  std::string_view spelling;
  // The definition file is read as the system follows its links; the mail
  // file and the macro file, which the run also writes, are guarded.
  const bool definitionFile = given == nullptr && name == f.DefFileName;
  if (given != nullptr)
    spelling = *given;
  else if (definitionFile)
    spelling = f.DefFileSpelling;
  int error = f.InFile.OpenPath(contents.empty() ? NamePath(name, spelling) : contents, mark,
                                definitionFile ? Links::System : Links::Guarded);
  if (IsRefusal(error)) {
    f.LastIoResult = error == kLinkNotFollowed ? AccessDeniedCode() : NameTakenCode();
    if (!description.empty()) {
      ReportRefusal(run, error, description, ShownName(run, name, spelling));
      WaitForKey(run);
    }
    return false;
  }
  f.LastIoResult = static_cast<std::uint16_t>(error);
  if (f.LastIoResult == 0) {
    f.inFileName = DiskName(run, name, spelling);
    return true;
  }
  if (!description.empty()) {
    // "nicht gefunden" only for a file that is not there; any other
    // failure (a directory, no permission) says the file cannot be read.
    const bool missing = MeansNotFound(error);
    ReportError(run, f.LastIoResult,
                Local(run, std::string(description) + " ") + Quoted(ShownName(run, name, spelling)) +
                    Local(run, missing ? " nicht gefunden!" : " kann nicht gelesen werden!"));
    // A definition file named without a directory is looked for in the
    // data directory: one that lies in the current directory is named.
    const std::string& typed = f.DefFileGiven;
    const std::string here = typed.empty() ? std::string() : DiskPath(typed, nullptr, Encoding::Utf8);
    if (definitionFile && missing && !f.SearchPath && !typed.empty() && LastSeparator(typed) == std::string::npos &&
        IsExistingFileAtPath(here)) {
      std::string hint = LocalText(run, texts::kHereHintStart, texts::kHereHintStartKey) + "." + PathSeparator() +
                         ShownPath(run, here) + LocalText(run, texts::kHereHintEnd, texts::kHereHintEndKey);
      f.ScreenLinesUsed += WriteLineRows(run, hint);
    }
    WaitForKey(run);
  }
  return false;
}

void CloseInputFile(Run& run) {
  FrameState& f = run.frame;
  int error = f.InFile.Error();
  f.InFile.Close();
  if (error != 0)
    ReportError(run, error, "Datei " + Quoted(ShownPath(run, f.inFileName)) + " kann nicht gelesen werden!");
}

void ReportMailReadFailure(Run& run, int error) {
  ReportError(run, error, "Datei " + Quoted(ShownMailName(run)) + " kann nicht gelesen werden!");
}

namespace {

// The name in the run's encoding; refused names get their own report,
// under refusedName.
void ReportOpenFailure(Run& run, std::string_view name, int error, std::string_view refusedName) {
  if (IsRefusal(error)) {
    ReportRefusal(run, error, "Datei", refusedName);
    WaitForKey(run);
    return;
  }
  // "geöffnet" in code page 437
  ReportError(run, run.frame.LastIoResult,
              "Datei " + Quoted(name) +
                  Local(run,
                        " kann nicht ge\x94"
                        "ffnet werden!"));
  WaitForKey(run);
}

}  // namespace

void OpenOutputFile(Run& run, std::string_view name, std::string_view diskName, FileMode newMode,
                    Encoding nameEncoding) {
  FrameState& f = run.frame;
  // The directories as they are on disk, the file's own name as spelled.
  const std::string path =
      DiskPath(diskName.empty() ? name : diskName, &f.listings, nameEncoding, LastComponent::Exact);
  int error = f.OutFile.OpenReplacement(path, {}, kNoAppend, newMode);
  f.LastIoResult = static_cast<std::uint16_t>(error);
  f.outFileName = path;
  f.outWaitsIn = nullptr;
  if (error != 0) ReportOpenFailure(run, ShownPath(run, path), error, ShownPath(run, path));
}

void OpenMacroFile(Run& run) {
  FrameState& f = run.frame;
  // A new macro file is the user's alone: it holds names and addresses.
  OpenOutputFile(run, MacroFileName(run), {}, 0600);
  f.outWaitsIn = &f.macroFile;
}

void OpenTemporaryFile(Run& run, FileOffset appendAt) {
  FrameState& f = run.frame;
  int error = f.OutFile.OpenReplacement(MailFilePath(run), Cp437ToUtf8(f.ProgName) + ".TMP", appendAt);
  f.LastIoResult = static_cast<std::uint16_t>(error);
  // Beside the mail file, in its directory as it is on disk.
  f.outFileName =
      std::string(DirectoryPart(DiskName(run, f.MailFileName, f.MailFileSpelling))) + Cp437ToUtf8(f.ProgName) + ".TMP";
  f.outWaitsIn = &f.pendingTemp;
  // A refusal concerns the mail file, not the file beside it.
  if (error != 0) ReportOpenFailure(run, ShownPath(run, f.outFileName), error, ShownMailName(run));
}

namespace {

// Closes the output file; its complete new contents wait in into. False
// (reported) when the writing failed.
bool CloseOutputFileInto(Run& run, Replacement& into) {
  FrameState& f = run.frame;
  int error = f.OutFile.Close();
  if (error != 0) {
    f.OutFile.Abandon();
    if (IsRefusal(error))  // a refusal names the mail file, not the file beside it
      ReportRefusal(run, error, "Datei", &into == &f.pendingTemp ? ShownMailName(run) : ShownPath(run, f.outFileName));
    else
      ReportError(run, error, "Datei " + Quoted(ShownPath(run, f.outFileName)) + " kann nicht geschrieben werden!");
    return false;
  }
  into = f.OutFile.TakeReplacement();
  return true;
}

// Puts waiting new contents in place; false (reported) when that fails.
bool CommitReplacement(Run& run, Replacement& replacement, std::string_view shownName) {
  FrameState& f = run.frame;
  int error = replacement.Commit(f.writtenDirectories);
  if (error == 0) return true;
  if (IsRefusal(error))
    ReportRefusal(run, error, "Datei", shownName);
  else
    ReportError(run, error, "Datei " + Quoted(shownName) + " kann nicht ersetzt werden!");
  return false;
}

}  // namespace

void CloseOutputFile(Run& run) {
  FrameState& f = run.frame;
  if (f.outWaitsIn != nullptr) {
    Replacement& into = *f.outWaitsIn;
    f.outWaitsIn = nullptr;
    CloseOutputFileInto(run, into);
    return;
  }
  Replacement done;
  if (CloseOutputFileInto(run, done)) CommitReplacement(run, done, ShownPath(run, f.outFileName));
}

void ReplaceMailFile(Run& run) {
  FrameState& f = run.frame;
  if (f.pendingTemp.Active()) f.mailBase = std::move(f.pendingTemp);  // it holds what the older one held
}

void KeepMailBase(Run& run) {
  FrameState& f = run.frame;
  f.mailBase = std::move(f.pendingTemp);
}

std::string MailContentsPath(const Run& run) {
  const FrameState& f = run.frame;
  std::string waiting = f.mailBase.ContentsPath();
  return !waiting.empty() ? waiting : ResolveLinks(MailFilePath(run));
}

std::string MacroContentsPath(const Run& run, std::string_view name) {
  std::string waiting = run.frame.macroFile.ContentsPath();
  return !waiting.empty() ? waiting : DiskPath(name);
}

namespace {

// How long a run waits for a file that another run holds.
constexpr int kLockWaitMilliseconds = 2000;

bool Lock(Run& run, FileLock& lock, const std::string& path, std::string_view description, std::string_view shown) {
  int error = lock.Acquire(path, kLockWaitMilliseconds);
  if (error == 0 || !MeansHeldByOther(error)) return true;  // a file that cannot be opened is reported where it is read
  ReportError(run, error, "");
  WriteText(run, Local(run, std::string(description) + " ") + Quoted(shown));
  UnscrambleText(run, texts::kFileInUse, texts::kFileInUseKey, ToConsoleLine);
  WaitForKey(run);
  return false;
}

}  // namespace

bool LockMailFiles(Run& run, std::string_view macroName) {
  FrameState& f = run.frame;
  if (!Lock(run, f.mailLock, ResolveLinks(MailFilePath(run)), "Mail-Datei", ShownMailName(run))) return false;
  if (f.MailMode == 'Z') return true;
  // The macro file may not be there yet: its directory stands for it.
  std::string path = DiskPath(macroName);
  std::string_view dir = DirectoryPart(path);
  return Lock(run, f.macroLock, dir.empty() ? "." : std::string(dir), "Makrodatei", ShownPath(run, path));
}

bool FinishMailFiles(Run& run, int exitCode) {
  FrameState& f = run.frame;
  bool done = true;
  if (exitCode == 0 && !f.ScreenOnly) {
    EndingSignalsHeld held;  // both or neither, as far as a signal goes
    if (f.macroFile.Active()) done = CommitReplacement(run, f.macroFile, ShownPath(run, MacroFileWritten(run)));
    if (done && f.mailBase.Active()) done = CommitReplacement(run, f.mailBase, ShownMailName(run));
  }
  f.macroFile.Rollback();
  f.mailBase.Rollback();
  f.pendingTemp.Rollback();
  f.macroLock.Release();
  f.mailLock.Release();
  return done;
}

namespace {

bool HasDirectoryPart(std::string_view name) { return LastSeparator(name) != std::string_view::npos; }

}  // namespace

void ResolveFileName(Run& run, std::string& name, std::string_view defaultExtension, std::string* spelling,
                     std::string* typed) {
  FrameState& f = run.frame;
  // The spelling given (UTF-8) goes the same way beside the name.
  const bool spelled = spelling != nullptr && !spelling->empty();
  std::string given = spelled ? *spelling : std::string();
  auto exists = [&](const std::string& cp437, const std::string& utf8) {
    if (!spelled) return IsExistingFile(cp437);
    return IsExistingFileAtPath(NamePath(cp437, utf8));
  };
  std::string result, resultSpelled;
  if (!f.SearchPath) {
    if (name.empty()) {
      result = f.ProgDir + f.ProgName + std::string(defaultExtension);
    } else if (HasDirectoryPart(name)) {
      result = name;
      resultSpelled = given;
    } else {
      result = f.ProgDir + name;
      resultSpelled = Cp437ToUtf8(f.ProgDir) + given;
    }
  } else {
    std::string candidate = name.empty() ? f.ProgName + std::string(defaultExtension) : name;
    result = candidate;
    resultSpelled = given;
    const std::optional<std::vector<std::string>> dirs = SearchDirectories();
    for (std::size_t k = 0; dirs && k < dirs->size() && !exists(result, resultSpelled); ++k) {
      const std::string& dirGiven = (*dirs)[k];
      std::string dir = Utf8ToCp437(dirGiven);
      if (dir.empty()) continue;
      std::string joined = JoinPath(dir, candidate);
      std::string joinedSpelled = JoinPath(dirGiven, given);
      if (exists(joined, joinedSpelled)) {
        result = joined;
        resultSpelled = joinedSpelled;
      }
    }
    if (!exists(result, resultSpelled)) {
      result = candidate;
      resultSpelled = given;
    }
  }
  name = UpcaseGerman(result);
  if (spelled) *spelling = resultSpelled;
  if (typed != nullptr) *typed = result;
}

}  // namespace bausatz

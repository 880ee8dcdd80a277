// The one input file and the one output file of the run, the mail file's
// replacement, and the completion of file names.
#include "files/file_access.h"

#include <algorithm>
#include <optional>
#include <vector>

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

std::string MailFilePath(const FileParts& run) { return NamePath(run.names.MailFileName, run.names.MailFileSpelling); }

std::string MailFileLineEnd(const FileParts& run, int& error) { return FirstLineEndOfPath(MailFilePath(run), error); }

namespace {

// The letters given for a name the run keeps: the definition or the mail file's
// where it is that name, else the name itself.
std::string_view TypedForm(const Names& names, std::string_view name) {
  for (const std::string* typed : {&names.DefFileTyped, &names.MailFileTyped})
    if (!typed->empty() && UpcaseGerman(*typed) == name) return *typed;
  return name;
}

}  // namespace

std::string DiskName(const FileParts& run, std::string_view name, std::string_view spelling) {
  // A spelling is as the command line gave it: the rest not on disk stays so.
  if (!spelling.empty()) return DiskSpelling(spelling, spelling, Encoding::Utf8);
  return DiskSpelling(name, TypedForm(run.names, name));
}

std::string ShownPath(const FileParts& run, std::string_view path) {
  return ConvertText(path, Encoding::Utf8, run.screen.TextEncoding);
}

std::string ShownName(const FileParts& run, std::string_view name, std::string_view spelling) {
  return ShownPath(run, DiskName(run, name, spelling));
}

std::string ShownMailName(const FileParts& run) {
  return ShownName(run, run.names.MailFileName, run.names.MailFileSpelling);
}

bool IsRefusal(int error) { return error == kLinkNotFollowed || error == kNameChanged; }

void ReportRefusal(const FileParts& run, int error, std::string_view description, std::string_view name) {
  const std::string why = error == kLinkNotFollowed
                              ? StoredText(run.screen, texts::kLinkNotFollowed, texts::kLinkNotFollowedKey)
                              : StoredText(run.screen, texts::kNameChanged, texts::kNameChangedKey);
  // The system's words for it: access denied for a link it would not
  // follow, a name taken for one that changed.
  ReportError(run.report, error == kLinkNotFollowed ? AccessDeniedCode() : NameTakenCode(),
              Local(run.screen, std::string(description) + " ") + Quoted(name) + Local(run.screen, why));
}

bool OpenInputFile(const FileParts& run, std::string_view name, std::string_view description, EndMark mark,
                   const std::string* given, const std::string& contents) {
  std::string_view spelling;
  // The definition file is read as the system follows its links; the mail
  // file and the macro file, which the run also writes, are guarded.
  const bool definitionFile = given == nullptr && name == run.names.DefFileName;
  if (given != nullptr)
    spelling = *given;
  else if (definitionFile)
    spelling = run.names.DefFileSpelling;
  int error = run.files.InFile.OpenPath(contents.empty() ? NamePath(name, spelling) : contents, mark,
                                        definitionFile ? Links::System : Links::Guarded);
  if (IsRefusal(error)) {
    run.files.LastIoResult = error == kLinkNotFollowed ? AccessDeniedCode() : NameTakenCode();
    if (!description.empty()) {
      ReportRefusal(run, error, description, ShownName(run, name, spelling));
      WaitForKey(run.screen);
    }
    return false;
  }
  run.files.LastIoResult = static_cast<std::uint16_t>(error);
  if (run.files.LastIoResult == 0) {
    run.files.inFileName = DiskName(run, name, spelling);
    return true;
  }
  if (!description.empty()) {
    // "nicht gefunden" only for a file that is not there; any other
    // failure (a directory, no permission) says the file cannot be read.
    const bool missing = MeansNotFound(error);
    ReportError(run.report, run.files.LastIoResult,
                Local(run.screen, std::string(description) + " ") + Quoted(ShownName(run, name, spelling)) +
                    Local(run.screen, missing ? " nicht gefunden!" : " kann nicht gelesen werden!"));
    // A definition file named without a directory is looked for in the
    // data directory: one that lies in the current directory is named.
    const std::string& typed = run.names.DefFileGiven;
    const std::string here = typed.empty() ? std::string() : DiskPath(typed, nullptr, Encoding::Utf8);
    if (definitionFile && missing && !run.options.SearchPath && !typed.empty() &&
        LastSeparator(typed) == std::string::npos && IsExistingFileAtPath(here)) {
      std::string hint = LocalText(run.screen, texts::kHereHintStart, texts::kHereHintStartKey) + "." +
                         PathSeparator() + ShownPath(run, here) +
                         LocalText(run.screen, texts::kHereHintEnd, texts::kHereHintEndKey);
      run.screen.ScreenLinesUsed += WriteLineRows(run.screen, hint);
    }
    WaitForKey(run.screen);
  }
  return false;
}

void CloseInputFile(const FileParts& run) {
  int error = run.files.InFile.Error();
  run.files.InFile.Close();
  if (error != 0)
    ReportError(run.report, error,
                "Datei " + Quoted(ShownPath(run, run.files.inFileName)) + " kann nicht gelesen werden!");
}

// The name in the run's encoding; refused names get their own report,
// under refusedName.
void ReportOpenFailure(const FileParts& run, std::string_view name, int error, std::string_view refusedName) {
  if (IsRefusal(error)) {
    ReportRefusal(run, error, "Datei", refusedName);
    WaitForKey(run.screen);
    return;
  }
  // "geöffnet" in code page 437
  ReportError(run.report, run.files.LastIoResult,
              "Datei " + Quoted(name) +
                  Local(run.screen,
                        " kann nicht ge\x94"
                        "ffnet werden!"));
  WaitForKey(run.screen);
}

void OpenOutputFile(const FileParts& run, std::string_view name, std::string_view diskName, FileMode newMode,
                    Encoding nameEncoding) {
  // The directories as they are on disk, the file's own name as spelled.
  const std::string path =
      DiskPath(diskName.empty() ? name : diskName, &run.files.listings, nameEncoding, LastComponent::Exact);
  int error = run.files.OutFile.OpenReplacement(path, {}, kNoAppend, newMode);
  run.files.LastIoResult = static_cast<std::uint16_t>(error);
  run.files.outFileName = path;
  run.files.outWaitsIn = nullptr;
  run.files.outNamesMail = false;
  if (error != 0) ReportOpenFailure(run, ShownPath(run, path), error, ShownPath(run, path));
}

// Closes the output file; its complete new contents wait in into. False
// (reported) when the writing failed.
bool CloseOutputFileInto(const FileParts& run, Replacement& into) {
  int error = run.files.OutFile.Close();
  if (error != 0) {
    run.files.OutFile.Abandon();
    if (IsRefusal(error))  // a refusal names the mail file, not the file beside it
      ReportRefusal(run, error, "Datei",
                    run.files.outNamesMail ? ShownMailName(run) : ShownPath(run, run.files.outFileName));
    else
      ReportError(run.report, error,
                  "Datei " + Quoted(ShownPath(run, run.files.outFileName)) + " kann nicht geschrieben werden!");
    return false;
  }
  into = run.files.OutFile.TakeReplacement();
  return true;
}

// Puts waiting new contents in place; false (reported) when that fails.
bool CommitReplacement(const FileParts& run, Replacement& replacement, std::string_view shownName) {
  int error = replacement.Commit(run.files.writtenDirectories);
  if (error == 0) return true;
  if (IsRefusal(error))
    ReportRefusal(run, error, "Datei", shownName);
  else
    ReportError(run.report, error, "Datei " + Quoted(shownName) + " kann nicht ersetzt werden!");
  return false;
}

void CloseOutputFile(const FileParts& run) {
  if (run.files.outWaitsIn != nullptr) {
    Replacement& into = *run.files.outWaitsIn;
    run.files.outWaitsIn = nullptr;
    CloseOutputFileInto(run, into);
    return;
  }
  Replacement done;
  if (CloseOutputFileInto(run, done)) CommitReplacement(run, done, ShownPath(run, run.files.outFileName));
}

namespace {

bool HasDirectoryPart(std::string_view name) { return LastSeparator(name) != std::string_view::npos; }

}  // namespace

void ResolveFileName(const FileParts& run, std::string& name, std::string_view defaultExtension, std::string* spelling,
                     std::string* typed) {
  // The spelling given (UTF-8) goes the same way beside the name.
  const bool spelled = spelling != nullptr && !spelling->empty();
  std::string given = spelled ? *spelling : std::string();
  auto exists = [&](const std::string& cp437, const std::string& utf8) {
    if (!spelled) return IsExistingFile(cp437);
    return IsExistingFileAtPath(NamePath(cp437, utf8));
  };
  std::string result, resultSpelled;
  if (!run.options.SearchPath) {
    if (name.empty()) {
      result = run.names.ProgDir + run.names.ProgName + std::string(defaultExtension);
    } else if (HasDirectoryPart(name)) {
      result = name;
      resultSpelled = given;
    } else {
      result = run.names.ProgDir + name;
      resultSpelled = Cp437ToUtf8(run.names.ProgDir) + given;
    }
  } else {
    std::string candidate = name.empty() ? run.names.ProgName + std::string(defaultExtension) : name;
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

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

std::string NamePath(const FileName& file) {
  // A spelling goes to the disk as given where it names an entry; else it
  // is matched as output names of a UTF-8 run are.
  return file.spelling.empty() ? DiskPath(file.name) : DiskPath(file.spelling, nullptr, Encoding::Utf8);
}

std::string MailFilePath(const FileParts& run) { return NamePath(run.names.mail); }

std::string MailFileLineEnd(const FileParts& run, int& error) { return FirstLineEndOfPath(MailFilePath(run), error); }

namespace {

// The letters given for a name the run keeps: the definition or the mail file's
// where it is that name, else the name itself. Found by the name, not by
// the file: a mail file of the definition file's name (in other letters)
// and the macro file of either's name show the letters found first.
std::string_view TypedForm(const Names& names, std::string_view name) {
  for (const FileName* file : {&names.definition, &names.mail})
    if (!file->typed.empty() && UpcaseGerman(file->typed) == name) return file->typed;
  return name;
}

}  // namespace

std::string DiskName(const FileParts& run, const FileName& file) {
  // A spelling is as the command line gave it: the rest not on disk stays so.
  if (!file.spelling.empty()) return DiskSpelling(file.spelling, file.spelling, Encoding::Utf8);
  return DiskSpelling(file.name, TypedForm(run.names, file.name));
}

std::string ShownPath(const FileParts& run, std::string_view path) {
  return ConvertText(path, Encoding::Utf8, run.screen.TextEncoding);
}

std::string ShownName(const FileParts& run, const FileName& file) { return ShownPath(run, DiskName(run, file)); }

std::string ShownMailName(const FileParts& run) { return ShownName(run, run.names.mail); }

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

namespace {

// `definitionFile`: the file is read as the system follows its links, and
// a missing one gets the hint for the current directory; else it is
// guarded (the mail file and the macro file, which the run also writes).
bool OpenInput(const FileParts& run, const FileName& file, bool definitionFile, std::string_view description,
               EndMark mark, const std::string& contents) {
  int error = run.files.InFile.OpenPath(contents.empty() ? NamePath(file) : contents, mark,
                                        definitionFile ? Links::System : Links::Guarded);
  if (IsRefusal(error)) {
    run.files.LastIoResult = error == kLinkNotFollowed ? AccessDeniedCode() : NameTakenCode();
    if (!description.empty()) {
      ReportRefusal(run, error, description, ShownName(run, file));
      WaitForKey(run.screen);
    }
    return false;
  }
  run.files.LastIoResult = static_cast<std::uint16_t>(error);
  if (run.files.LastIoResult == 0) {
    run.files.inFileName = DiskName(run, file);
    return true;
  }
  if (!description.empty()) {
    // "nicht gefunden" only for a file that is not there; any other
    // failure (a directory, no permission) says the file cannot be read.
    const bool missing = MeansNotFound(error);
    ReportError(run.report, run.files.LastIoResult,
                Local(run.screen, std::string(description) + " ") + Quoted(ShownName(run, file)) +
                    Local(run.screen, missing ? " nicht gefunden!" : " kann nicht gelesen werden!"));
    // A definition file named without a directory is looked for in the
    // data directory: one that lies in the current directory is named.
    const std::string& typed = run.names.definitionGiven;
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

}  // namespace

bool OpenInputFile(const FileParts& run, const FileName& file, std::string_view description, EndMark mark) {
  // The definition file follows links; the mail file is guarded, even when
  // it has the definition file's name. The name form below decides by
  // comparing names, which gives the same for the definition file.
  return OpenInput(run, file, &file == &run.names.definition, description, mark, {});
}

bool OpenInputFile(const FileParts& run, std::string_view name, std::string_view description, EndMark mark,
                   const std::string& contents) {
  // A name equal to the definition file's is taken for that file, with its
  // spelling and its links followed: so is the macro file when the
  // definition file has its name. The comparison, not the caller, decides.
  if (name == run.names.definition.name) return OpenInput(run, run.names.definition, true, description, mark, contents);
  return OpenInput(run, FileName{std::string(name), {}, {}}, false, description, mark, contents);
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
    return IsExistingFileAtPath(NamePath(FileName{cp437, utf8, {}}));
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

void ResolveFileName(const FileParts& run, FileName& file, std::string_view defaultExtension) {
  ResolveFileName(run, file.name, defaultExtension, &file.spelling, &file.typed);
}

}  // namespace bausatz

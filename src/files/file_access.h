// The one input file and the one output file of the run, their reports,
// and the completion and display of file names.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "base/names.h"
#include "base/options.h"
#include "base/screen.h"
#include "platform/cp437.h"
#include "platform/directory_listings.h"
#include "platform/file_types.h"
#include "platform/files.h"
#include "platform/text.h"
#include "report/report.h"
#include "report/unscramble.h"
#include "ui/console_io.h"

namespace bausatz {

// The run's one input file and one output file, and what their opening
// and closing keep.
struct OpenFiles {
  std::uint16_t LastIoResult = 0;
  LineReader InFile;
  LineWriter OutFile;
  // The names of the open files as the messages show them, on disk (UTF-8).
  std::string inFileName;
  std::string outFileName;
  Replacement* outWaitsIn = nullptr;         // OutFile's new contents go there when closed, else in place
  std::set<std::string> writtenDirectories;  // synced once at the end of the run
  // The directories output files are looked up in, each listed once.
  DirectoryListings listings;
  bool outNamesMail = false;  // a refusal of OutFile's commit names the mail file, not the file beside it
};

// The parts of the run the file routines use, taken from the run or from
// the parts a service above them holds.
struct FileParts {
  template <class Parts>
  FileParts(Parts&& p) : screen(p.screen), report(p.report), options(p.options), names(p.names), files(p.files) {}

  Screen& screen;
  Reporter& report;
  const Options& options;
  Names& names;
  OpenFiles& files;
};

// Files.
// The definition or the mail file (one of the run's names): the definition
// file is read as the system follows its links, the mail file guarded.
bool OpenInputFile(const FileParts& run, const FileName& file, std::string_view description,
                   EndMark mark = EndMark::First);
// Any other file by its name (CP437), guarded; a name equal to the
// definition file's is opened as that file. `contents`: the disk path the
// contents are read from, where that is not the name's (new contents that
// wait for their commit).
bool OpenInputFile(const FileParts& run, std::string_view name, std::string_view description,
                   EndMark mark = EndMark::First, const std::string& contents = {});
// The disk path of a name the run keeps (CP437), or of its spelling when it has one.
std::string NamePath(const FileName& file);
std::string MailFilePath(const FileParts& run);
// The first line end of the mail file, as FirstLineEnd gives it.
std::string MailFileLineEnd(const FileParts& run, int& error);
// A name the run keeps (CP437) as it is on disk, for messages (UTF-8): each
// component that exists in the spelling of its directory entry, the rest
// in the letters given (the definition and the mail file's typed forms),
// or as the spelling from the command line gives it.
std::string DiskName(const FileParts& run, const FileName& file);
// A path (UTF-8) as the screen shows it in the run's encoding; a CP437 run
// shows a character without a cell as "?".
std::string ShownPath(const FileParts& run, std::string_view path);
// DiskName as the screen shows it.
std::string ShownName(const FileParts& run, const FileName& file);
std::string ShownMailName(const FileParts& run);
void CloseInputFile(const FileParts& run);
// The new contents of an output file (or the macro file): they take its
// place when it is closed. The directories of its path are found without
// regard to letter case, its own name only as spelled. An output file's names are in the run's encoding, other names in
// CP437.
void OpenOutputFile(const FileParts& run, std::string_view name, std::string_view diskName = {},
                    FileMode newMode = 0666, Encoding nameEncoding = Encoding::Cp437);
// Closes the output file: an output file's new contents take its place, the
// mail file's wait in pendingTemp, the macro file's in macroFile.
void CloseOutputFile(const FileParts& run);
// Completes a name as the definition file's is completed; its spelling
// (if given and not empty) the same way. `typed` (if given) receives the
// name completed before it is upper-cased.
void ResolveFileName(const FileParts& run, std::string& name, std::string_view defaultExtension,
                     std::string* spelling = nullptr, std::string* typed = nullptr);
// The same for one of the run's names, its spelling and its typed form.
void ResolveFileName(const FileParts& run, FileName& file, std::string_view defaultExtension);
std::string Quoted(std::string_view name);
// Whether an open or a commit failed because a link was not followed or
// the name changed meanwhile: reported by ReportRefusal.
bool IsRefusal(int error);
void ReportRefusal(const FileParts& run, int error, std::string_view description, std::string_view name);
// The report of an output file that cannot be opened (name in the run's
// encoding); refused names get their own report, under refusedName.
void ReportOpenFailure(const FileParts& run, std::string_view name, int error, std::string_view refusedName);
// Closes the output file; its complete new contents wait in into. False
// (reported) when the writing failed; `mailName` (not empty) is the name
// a refusal reports.
bool CloseOutputFileInto(const FileParts& run, Replacement& into);
// Puts waiting new contents in place; false (reported) when that fails.
bool CommitReplacement(const FileParts& run, Replacement& replacement, std::string_view shownName);

}  // namespace bausatz

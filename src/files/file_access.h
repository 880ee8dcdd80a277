// The one input file and the one output file of the run, the mail file's
// replacement, and the completion of file names.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_types.h"
#include "platform/files.h"
#include "platform/text.h"

namespace bausatz {

struct Run;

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

}  // namespace bausatz

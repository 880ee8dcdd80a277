// The mail file: the mail phase that moves its header into the macro file,
// the merge's place in it, and its new contents that wait for the end of
// the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_lock.h"
#include "platform/file_types.h"
#include "platform/files.h"

namespace bausatz {

struct Run;

// The mail file changes only at the end of a run that ends with exit code
// 0, together with the macro file: until then its new contents wait.
struct MailFile {
  Replacement pendingTemp;  // the mail file's new contents, just closed
  Replacement mailBase;     // the mail file's new contents, waiting for the end of the run
  FileLock mailLock;        // from the mail phase to the end: no other run merges meanwhile
};

// Where the merge puts its text into the mail file's contents.
struct MailLayout {
  std::uint64_t blockLines = 0;  // the mail program's header block, its empty line included
  FileOffset blockEnd = 0;       // and the bytes it takes (0: none)
  FileOffset insertAt = 0;       // where appended text goes: above the signature, else at the end
  bool blankNeeded = false;      // an empty line goes in front of appended text
};

void RunMailPhase(Run& run);
void GenerateMacroFile(Run& run);
// The new contents of the mail file, written beside it (TmpFileName);
// appendAt as for Replacement::Begin.
void OpenTemporaryFile(Run& run, FileOffset appendAt = kNoAppend);
// Reports a failed read of the mail file: it stays as it was.
void ReportMailReadFailure(Run& run, int error);
// The mail file's new contents just closed wait for the end of the run.
void ReplaceMailFile(Run& run);
// The same for the mail file without its header.
void KeepMailBase(Run& run);
// The disk path of the mail file's contents as the merge takes them: the
// new contents that wait, else the mail file.
std::string MailContentsPath(const Run& run);
// Locks the mail file, and in the modes that write it the macro file, for
// the rest of the run; a file another run holds is reported (false).
bool LockMailFiles(Run& run, std::string_view macroName);
// At the end of the run: after exit code 0 (and without /B) the macro
// file's, then the mail file's new contents take their places; after any
// other end both stay as they were. False (reported) when a commit fails.
bool FinishMailFiles(Run& run, int exitCode);
// The layout of the first `length` bytes of the mail contents at path;
// 0 or the errno of a failed read.
int ScanMailLayout(Run& run, const std::string& path, FileOffset length, MailLayout& layout);

}  // namespace bausatz

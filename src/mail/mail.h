// The mail file: the mail phase that moves its header into the macro file,
// the merge into it, and its new contents that wait for the end of the
// run.
#pragma once

#include <string>
#include <string_view>

#include "macros/macros.h"
#include "platform/file_lock.h"
#include "platform/file_types.h"
#include "platform/files.h"

namespace bausatz {

// Where the merge puts its text into the mail file's contents.
struct MailLayout {
  std::uint64_t blockLines = 0;  // the mail program's header block, its empty line included
  FileOffset blockEnd = 0;       // and the bytes it takes (0: none)
  FileOffset insertAt = 0;       // where appended text goes: above the signature, else at the end
  bool blankNeeded = false;      // an empty line goes in front of appended text
};

// The mail file, and all the run knows of it. The mail phase and each
// merge write its new contents; once closed they wait as its base, which
// the next merge reads. They take its place only at the end of a run that
// ends with exit code 0, together with the macro file's, and are rolled
// back after any other end.
struct MailFile {
  Replacement pendingTemp;  // the new contents, just closed
  Replacement mailBase;     // the new contents, waiting for the end of the run
  FileLock mailLock;        // from the mail phase to the end: no other run merges meanwhile
  // The mail file as it is: its own line end (empty until read), its
  // encoding (Undecided until read) and whether it begins with a BOM.
  std::string lineEnd;
  FileEncoding encoding = FileEncoding::Undecided;
  bool bom = false;
  // The layout of the contents the current merge reads, and their text
  // without a trailing run of end marks.
  MailLayout layout;
  FileOffset length = 0;
};

// The parts of the run the mail phase and the mail file's routines use;
// the mail phase may set the mail mode.
struct MailParts : MacroParts {
  template <class Parts>
  MailParts(Parts&& p) : MacroParts(p), options(p.options), mail(p.mail) {}

  Options& options;  // the mail phase falls back to mode X
  MailFile& mail;
};

void RunMailPhase(const MailParts& run);
void GenerateMacroFile(const MailParts& run);
// The new contents of the mail file, written beside it (TmpFileName);
// appendAt as for Replacement::Begin.
void OpenTemporaryFile(const MailParts& run, FileOffset appendAt = kNoAppend);
// Reports a failed read of the mail file: it stays as it was.
void ReportMailReadFailure(const MailParts& run, int error);
// The mail file's new contents just closed wait for the end of the run.
void ReplaceMailFile(const MailParts& run);
// The same for the mail file without its header.
void KeepMailBase(const MailParts& run);
// The disk path of the mail file's contents as the merge takes them: the
// new contents that wait, else the mail file.
std::string MailContentsPath(const MailParts& run);
// Locks the mail file, and in the modes that write it the macro file, for
// the rest of the run; a file another run holds is reported (false).
bool LockMailFiles(const MailParts& run, std::string_view macroName);
// At the end of the run: after exit code 0 (and without /B) the macro
// file's, then the mail file's new contents take their places; after any
// other end both stay as they were. False (reported) when a commit fails.
bool FinishMailFiles(const MailParts& run, int exitCode);
// The layout of the first `length` bytes of the mail contents at path;
// 0 or the errno of a failed read.
int ScanMailLayout(const MailParts& run, const std::string& path, FileOffset length, MailLayout& layout);
// The mail file's encoding (and its BOM), read once from its contents
// unless the mail phase found it already.
FileEncoding MailEncoding(const MailParts& run);
// The same, read from the contents at the disk path given.
FileEncoding MailEncoding(MailFile& mail, const std::string& contents);

// The merge. The mail file's new contents as the target of the text:
// behind the mail program's header block (prepend), else above the
// signature or at the end. Only the last merge of the run may append to
// the mail file itself.
void OpenMergeTarget(const MailParts& run, bool lastMerge);
// Behind the new text, what follows it: the mail's old lines (prepend),
// else its signature. False (reported, the new contents abandoned) when
// they cannot be read.
bool CopyMailBehind(const MailParts& run);

}  // namespace bausatz

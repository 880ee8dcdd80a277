// The mail file's new contents, which wait for the end of the run beside
// the macro file's; the locks that keep other runs out meanwhile.
#include "mail/mail.h"
#include "platform/error_reasons.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// How long a run waits for a file that another run holds.
constexpr int kLockWaitMilliseconds = 2000;

bool Lock(const MailParts& run, FileLock& lock, const std::string& path, std::string_view description,
          std::string_view shown) {
  int error = lock.Acquire(path, kLockWaitMilliseconds);
  if (error == 0 || !MeansHeldByOther(error)) return true;  // a file that cannot be opened is reported where it is read
  ReportError(run.report, error, "");
  WriteText(run.screen, Local(run.screen, std::string(description) + " ") + Quoted(shown));
  ShowStoredLine(run.screen, texts::kFileInUse, texts::kFileInUseKey);
  WaitForKey(run.screen);
  return false;
}

}  // namespace

void OpenTemporaryFile(const MailParts& run, FileOffset appendAt) {
  int error = run.files.OutFile.OpenReplacement(MailFilePath(run), Cp437ToUtf8(run.names.ProgName) + ".TMP", appendAt);
  run.files.LastIoResult = static_cast<std::uint16_t>(error);
  // Beside the mail file, in its directory as it is on disk.
  run.files.outFileName =
      std::string(DirectoryPart(DiskName(run, run.names.mail))) + Cp437ToUtf8(run.names.ProgName) + ".TMP";
  run.files.outWaitsIn = &run.mail.pendingTemp;
  run.files.outNamesMail = true;
  // A refusal concerns the mail file, not the file beside it.
  if (error != 0) ReportOpenFailure(run, ShownPath(run, run.files.outFileName), error, ShownMailName(run));
}

void ReportMailReadFailure(const MailParts& run, int error) {
  ReportError(run.report, error, "Datei " + Quoted(ShownMailName(run)) + " kann nicht gelesen werden!");
}

void ReplaceMailFile(const MailParts& run) {
  if (run.mail.pendingTemp.Active())
    run.mail.mailBase = std::move(run.mail.pendingTemp);  // it holds what the older one held
}

void KeepMailBase(const MailParts& run) { run.mail.mailBase = std::move(run.mail.pendingTemp); }

std::string MailContentsPath(const MailParts& run) {
  std::string waiting = run.mail.mailBase.ContentsPath();
  return !waiting.empty() ? waiting : ResolveLinks(MailFilePath(run));
}

FileEncoding MailEncoding(const MailParts& run) {
  if (run.mail.encoding != FileEncoding::Undecided) return run.mail.encoding;
  return MailEncoding(run.mail, MailContentsPath(run));
}

FileEncoding MailEncoding(MailFile& mail, const std::string& contents) {
  if (mail.encoding == FileEncoding::Undecided) mail.encoding = DetectFileEncoding(contents, mail.bom);
  return mail.encoding;
}

bool LockMailFiles(const MailParts& run, std::string_view macroName) {
  if (!Lock(run, run.mail.mailLock, ResolveLinks(MailFilePath(run)), "Mail-Datei", ShownMailName(run))) return false;
  if (run.options.MailMode == 'Z') return true;
  // The macro file may not be there yet: its directory stands for it.
  std::string path = DiskPath(macroName);
  std::string_view dir = DirectoryPart(path);
  return Lock(run, run.macros.macroLock, dir.empty() ? "." : std::string(dir), "Makrodatei", ShownPath(run, path));
}

bool FinishMailFiles(const MailParts& run, int exitCode) {
  bool done = true;
  if (exitCode == 0 && !run.options.ScreenOnly) {
    EndingSignalsHeld held;  // both or neither, as far as a signal goes
    if (run.macros.macroFile.Active())
      done = CommitReplacement(run, run.macros.macroFile, ShownPath(run, MacroFileWritten(run)));
    if (done && run.mail.mailBase.Active()) done = CommitReplacement(run, run.mail.mailBase, ShownMailName(run));
  }
  run.macros.macroFile.Rollback();
  run.mail.mailBase.Rollback();
  run.mail.pendingTemp.Rollback();
  run.macros.macroLock.Release();
  run.mail.mailLock.Release();
  return done;
}

}  // namespace bausatz

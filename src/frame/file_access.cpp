// The one input file and the one output file of the run, the mail file's
// replacement, and the completion of file names.
#include <algorithm>
#include <cstdlib>

#include "frame/run.h"

namespace bausatz {

// Opens, reports on and closes the run's input and output file, and completes file names; the
// state between calls lies in run.frame. Output is written as a replacement: CloseOutputFile
// either puts it in place or, after OpenTemporaryFile, parks it in pendingTemp. From there
// ReplaceMailFile commits it, or KeepMailBase moves it to mailBase, which FinishMailFile commits
// or drops at last. A failed mail read, write or commit sets writeFailed, and that makes
// FinishMailFile drop the base.
std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

bool OpenInputFile(Run& run, std::string_view name, std::string_view description, EndMark mark) {
  FrameState& f = run.frame;
  f.LastIoResult = static_cast<std::uint16_t>(f.InFile.Open(name, mark));
  if (f.LastIoResult == 0) {
    // Kept for CloseInputFile, which gets no name of its own to report.
    f.inFileName = Local(run, name);
    return true;
  }
  // An empty description makes the failure silent: the caller learns of it from the result and
  // LastIoResult alone.
  if (!description.empty()) {
    ReportError(run, f.LastIoResult, Local(run, std::string(description) + " " + Quoted(name) + " nicht gefunden!"));
    WaitForKey(run);
  }
  return false;
}

void CloseInputFile(Run& run) {
  FrameState& f = run.frame;
  // Read errors met since the opening surface here; the code is fetched before the close, so the
  // report does not depend on what Close leaves behind.
  int error = f.InFile.Error();
  f.InFile.Close();
  if (error != 0) ReportError(run, error, "Datei " + Quoted(f.inFileName) + " kann nicht gelesen werden!");
}

void ReportMailReadFailure(Run& run, int error) {
  FrameState& f = run.frame;
  // Set for a read failure too, so that FinishMailFile does not commit a waiting base.
  f.writeFailed = true;
  ReportError(run, error, "Datei " + Quoted(f.MailFileName) + " kann nicht gelesen werden!");
}

namespace {

// The name in the run's encoding.
void ReportOpenFailure(Run& run, std::string_view name) {
  // "geöffnet" in code page 437
  ReportError(run, run.frame.LastIoResult,
              "Datei " + Quoted(name) +
                  Local(run,
                        " kann nicht ge\x94"
                        "ffnet werden!"));
  WaitForKey(run);
}

}  // namespace

void OpenOutputFile(Run& run, std::string_view name, std::string_view diskName, mode_t newMode, Encoding nameEncoding) {
  FrameState& f = run.frame;
  f.LastIoResult = static_cast<std::uint16_t>(f.OutFile.OpenReplacement(
      DiskPath(diskName.empty() ? name : diskName, &f.listings, nameEncoding), {}, kNoAppend, newMode));
  // Set even when the opening failed, because the report below shows it.
  f.outFileName = ConvertText(name, nameEncoding, f.TextEncoding);
  // Tells CloseOutputFile to commit at once instead of parking the contents.
  f.outPending = false;
  if (f.LastIoResult != 0) ReportOpenFailure(run, f.outFileName);
}

void OpenTemporaryFile(Run& run, off_t appendAt) {
  FrameState& f = run.frame;
  // The replacement is aimed at the mail file's path, while messages show TmpFileName.
  f.LastIoResult = static_cast<std::uint16_t>(
      f.OutFile.OpenReplacement(DiskPath(f.MailFileName), Cp437ToUtf8(f.ProgName) + ".TMP", appendAt));
  f.outFileName = Local(run, f.TmpFileName);
  f.outPending = true;
  if (f.LastIoResult != 0) ReportOpenFailure(run, f.outFileName);
}

namespace {

// Closes the output file; its complete new contents wait in into. False
// (reported) when the writing failed.
bool CloseOutputFileInto(Run& run, Replacement& into) {
  FrameState& f = run.frame;
  int error = f.OutFile.Close();
  if (error != 0) {
    // On failure the new contents are given up and into is left as it was.
    f.OutFile.Abandon();
    f.writeFailed = true;
    ReportError(run, error, "Datei " + Quoted(f.outFileName) + " kann nicht geschrieben werden!");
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
  f.writeFailed = true;
  ReportError(run, error, "Datei " + Quoted(shownName) + " kann nicht ersetzt werden!");
  return false;
}

}  // namespace

void CloseOutputFile(Run& run) {
  FrameState& f = run.frame;
  if (f.outPending) {
    CloseOutputFileInto(run, f.pendingTemp);
    return;
  }
  Replacement done;
  if (CloseOutputFileInto(run, done)) CommitReplacement(run, done, f.outFileName);
}

void ReplaceMailFile(Run& run) {
  FrameState& f = run.frame;
  if (!f.pendingTemp.Active()) return;  // the temporary file failed: the mail file stays as it was
  // After a failed commit mailBase stays active, but writeFailed is now set, so FinishMailFile
  // rolls it back.
  if (!CommitReplacement(run, f.pendingTemp, Local(run, f.MailFileName))) return;
  f.mailBase.Rollback();  // the merge took its lines
}

void KeepMailBase(Run& run) {
  FrameState& f = run.frame;
  // Nothing reaches the mail file yet; until the base is committed or rolled back,
  // MailContentsPath names these contents instead of the file on disk.
  f.mailBase = std::move(f.pendingTemp);
}

std::string MailContentsPath(const Run& run) {
  const FrameState& f = run.frame;
  return f.mailBase.Active() ? f.mailBase.Path() : ResolveLinks(DiskPath(f.MailFileName));
}

bool FinishMailFile(Run& run) {
  FrameState& f = run.frame;
  if (!f.mailBase.Active()) return true;
  // True here means only that nothing failed in this call, not that the mail file was replaced;
  // just a failed commit gives false.
  if (f.writeFailed || f.keepMailFile) {
    f.mailBase.Rollback();
    return true;
  }
  return CommitReplacement(run, f.mailBase, Local(run, f.MailFileName));
}

namespace {

bool HasDirectoryPart(std::string_view name) { return name.find('/') != std::string_view::npos; }

}  // namespace

void ResolveFileName(Run& run, std::string& name, std::string_view defaultExtension) {
  FrameState& f = run.frame;
  std::string result;
  if (!f.SearchPath) {
    // The default extension serves only an empty name; a name given without one stays so. ProgDir
    // is joined directly and has to bring its own separator.
    if (name.empty())
      result = f.ProgDir + f.ProgName + std::string(defaultExtension);
    else if (HasDirectoryPart(name))
      result = name;
    else
      result = f.ProgDir + name;
  } else {
    std::string candidate = name.empty() ? f.ProgName + std::string(defaultExtension) : name;
    result = candidate;
    const char* env = std::getenv("PATH");
    std::string_view dirs = env != nullptr ? env : "";
    // The candidate as given is tried before any directory, and the first hit ends the search.
    // With "/bin:/usr/bin" (13 characters) start goes 0, 5, 14, and 14 ends the loop.
    for (std::size_t start = 0; env != nullptr && !IsExistingFile(result) && start <= dirs.size();) {
      std::size_t colon = std::min(dirs.find(':', start), dirs.size());
      std::string dir = Utf8ToCp437(dirs.substr(start, colon - start));
      start = colon + 1;
      // An empty entry is skipped, not taken as the current directory; start has already moved on,
      // so the loop still advances.
      if (dir.empty()) continue;
      std::string joined = dir.back() == '/' ? dir + candidate : dir + "/" + candidate;
      if (IsExistingFile(joined)) result = joined;
    }
    if (!IsExistingFile(result)) result = candidate;
  }
  // The caller's name is overwritten in upper case, so the letters it was given in are gone
  // afterwards.
  name = UpcaseGerman(result);
}

}  // namespace bausatz

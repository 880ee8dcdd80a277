// The one input file and the one output file of the run, the mail file's
// replacement, and the completion of file names.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "frame/run.h"

namespace bausatz {

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

bool OpenInputFile(Run& run, std::string_view name, std::string_view description) {
  FrameState& f = run.frame;
  f.LastIoResult = static_cast<std::uint16_t>(f.InFile.Open(name));
  if (f.LastIoResult == 0) {
    f.inFileName = std::string(name);
    return true;
  }
  if (!description.empty()) {
    ReportError(run, f.LastIoResult, std::string(description) + " " + Quoted(name) + " nicht gefunden!");
    WaitForKey(run);
  }
  return false;
}

void CloseInputFile(Run& run) {
  FrameState& f = run.frame;
  int error = f.InFile.Error();
  f.InFile.Close();
  if (error != 0) ReportError(run, error, "Datei " + Quoted(f.inFileName) + " kann nicht gelesen werden!");
}

namespace {

void ReportOpenFailure(Run& run, std::string_view name) {
  // "geöffnet" in code page 437
  ReportError(run, run.frame.LastIoResult,
              "Datei " + Quoted(name) +
                  " kann nicht ge\x94"
                  "ffnet werden!");
  WaitForKey(run);
}

}  // namespace

void OpenOutputFile(Run& run, std::string_view name, bool append, std::string_view diskName) {
  FrameState& f = run.frame;
  f.LastIoResult = static_cast<std::uint16_t>(f.OutFile.Open(diskName.empty() ? name : diskName, append, &f.listings));
  f.outFileName = std::string(name);
  if (f.LastIoResult != 0) ReportOpenFailure(run, name);
}

void OpenTemporaryFile(Run& run) {
  FrameState& f = run.frame;
  std::string mail = FollowLinks(DiskPath(f.MailFileName));
  std::string dir = mail.find('/') == std::string::npos ? "" : mail.substr(0, mail.rfind('/') + 1);
  f.LastIoResult = static_cast<std::uint16_t>(f.OutFile.CreateExclusive(dir + Cp437ToUtf8(f.ProgName) + ".TMP"));
  f.outFileName = f.TmpFileName;
  if (f.LastIoResult != 0) ReportOpenFailure(run, f.TmpFileName);
}

void CloseOutputFile(Run& run) {
  FrameState& f = run.frame;
  bool temporary = f.OutFile.IsTemporary();
  std::string path = f.OutFile.Path();
  int error = f.OutFile.Close();
  if (error != 0) {
    if (temporary) unlink(path.c_str());
    f.writeFailed = true;
    ReportError(run, error, "Datei " + Quoted(f.outFileName) + " kann nicht geschrieben werden!");
    return;
  }
  if (temporary) f.pendingTemp = path;
}

namespace {

// Renames the complete temporary file over the mail file; on failure it is
// removed and the mail file stays as it was.
bool PutInPlaceOfMailFile(Run& run, const std::string& temp) {
  FrameState& f = run.frame;
  int error = ReplaceByRename(temp, DiskPath(f.MailFileName));
  if (error == 0) return true;
  unlink(temp.c_str());
  f.writeFailed = true;
  ReportError(run, error, "Datei " + Quoted(f.MailFileName) + " kann nicht ersetzt werden!");
  return false;
}

}  // namespace

void ReplaceMailFile(Run& run) {
  FrameState& f = run.frame;
  if (f.pendingTemp.empty()) return;  // the temporary file failed: the mail file stays as it was
  std::string temp = f.pendingTemp;
  f.pendingTemp.clear();
  if (!PutInPlaceOfMailFile(run, temp)) return;
  if (!f.mailBase.empty()) unlink(f.mailBase.c_str());  // the merge took its lines
  f.mailBase.clear();
}

void KeepMailBase(Run& run) {
  FrameState& f = run.frame;
  f.mailBase = f.pendingTemp;
  f.pendingTemp.clear();
}

std::string MailContentsPath(const Run& run) {
  const FrameState& f = run.frame;
  return f.mailBase.empty() ? FollowLinks(DiskPath(f.MailFileName)) : f.mailBase;
}

bool FinishMailFile(Run& run) {
  FrameState& f = run.frame;
  if (f.mailBase.empty()) return true;
  std::string base = f.mailBase;
  f.mailBase.clear();
  if (f.writeFailed) {
    unlink(base.c_str());
    return true;
  }
  return PutInPlaceOfMailFile(run, base);
}

namespace {

bool HasDirectoryPart(std::string_view name) { return name.find('/') != std::string_view::npos; }

}  // namespace

void ResolveFileName(Run& run, std::string& name, std::string_view defaultExtension) {
  FrameState& f = run.frame;
  std::string result;
  if (!f.SearchPath) {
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
    for (std::size_t start = 0; env != nullptr && !IsExistingFile(result) && start <= dirs.size();) {
      std::size_t colon = std::min(dirs.find(':', start), dirs.size());
      std::string dir = Utf8ToCp437(dirs.substr(start, colon - start));
      start = colon + 1;
      if (dir.empty()) continue;
      std::string joined = dir.back() == '/' ? dir + candidate : dir + "/" + candidate;
      if (IsExistingFile(joined)) result = joined;
    }
    if (!IsExistingFile(result)) result = candidate;
  }
  name = UpcaseGerman(result);
}

}  // namespace bausatz

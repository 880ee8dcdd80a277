// The data directory: %BAUSATZ_DIR%, else %APPDATA%\bausatz\ when the
// program lies under Program Files or its folder may not be written, else
// the program's folder.
#include "platform/data_dir.h"

#include <windows.h>

#include "platform/text.h"
#include "platform/win/win_text.h"

namespace bausatz {

namespace {

std::string WithSeparator(std::string dir) {
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
  return dir;
}

// Whether path lies under one of the Program Files folders.
bool UnderProgramFiles(const std::string& path) {
  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    std::string root = win::Environment(name);
    if (root.empty()) continue;
    root = WithSeparator(root);
    if (path.size() >= root.size() &&
        UpcaseNames(Encoding::Utf8, path.substr(0, root.size())) == UpcaseNames(Encoding::Utf8, root))
      return true;
  }
  return false;
}

// Whether a new file may be made in dir: tried with a file that is gone
// again when its handle closes.
bool MayWriteIn(const std::string& dir) {
  std::wstring probe = win::SystemPath(WithSeparator(dir) + "bausatz-probe-" + std::to_string(GetCurrentProcessId()));
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

std::string DataDirectory(const std::string& programDir) {
  std::string own = win::Environment("BAUSATZ_DIR");
  if (!own.empty()) return WithSeparator(own);
  std::string dir = programDir.empty() ? "." : programDir;
  if (UnderProgramFiles(dir) || !MayWriteIn(dir)) {
    std::string appData = win::Environment("APPDATA");
    return appData.empty() ? std::string() : WithSeparator(appData) + "bausatz\\";
  }
  return programDir;
}

int MakeDirectories(const std::string& dir) {
  std::size_t end = 0;
  while (end != std::string::npos) {
    end = dir.find_first_of("\\/", end + 1);
    std::string part = dir.substr(0, end);
    // A drive ("C:") or the start of a network name is no folder to make.
    if (part.empty() || (part.size() == 2 && part[1] == ':') || part.find_first_not_of("\\/") == std::string::npos)
      continue;
    if (!CreateDirectoryW(win::SystemPath(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
        GetLastError() != ERROR_ACCESS_DENIED)
      return win::LastError();
  }
  return 0;
}

}  // namespace bausatz

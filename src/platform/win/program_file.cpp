// The program's own file: its path from GetModuleFileNameW (the check
// trailer sits after the PE file's last section, where the loader never
// looks).
#include "platform/program_file.h"

#include <windows.h>

#include <vector>

#include "platform/win/win_text.h"

namespace bausatz {

std::string OwnProgramPath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return win::Utf8(std::wstring_view(buf.data(), n));
    if (buf.size() >= 32768) return {};  // the longest path the system has
    buf.resize(buf.size() * 2);
  }
}

}  // namespace bausatz

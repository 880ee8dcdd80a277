// The environment as the program reads it (GetEnvironmentVariableW), not
// the C library's copy of it.
#include "support/test_system.h"

#include <windows.h>

#include <stdexcept>

#include "platform/win/win_text.h"

namespace bausatz::testing {

std::optional<std::string> GetEnvironment(const char* name) {
  if (!win::HasEnvironment(name)) return std::nullopt;
  return win::Environment(name);
}

void SetEnvironment(const char* name, const char* value) {
  SetEnvironmentVariableW(win::Wide(name).c_str(), value != nullptr ? win::Wide(value).c_str() : nullptr);
}

std::vector<std::string> EnvironmentNames() {
  std::vector<std::string> names;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) {
    std::wstring_view entry(e);
    std::size_t eq = entry.find(L'=', 1);  // "=C:=C:\dir" names begin with "="
    names.push_back(win::Utf8(entry.substr(0, eq)));
  }
  FreeEnvironmentStringsW(block);
  return names;
}

std::string MakeTempDirectory() {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0) throw std::runtime_error("no temporary directory");
  std::string dir = win::Utf8(std::wstring_view(base, n));
  for (unsigned tries = 0; tries < 1000; ++tries) {
    std::string path = dir + "bausatz-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount64() % 100000) + "-" + std::to_string(tries);
    if (CreateDirectoryW(win::SystemPath(path).c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("CreateDirectoryW failed");
}

}  // namespace bausatz::testing

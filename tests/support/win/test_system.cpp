// The environment as the program reads it (GetEnvironmentVariableW), not
// the C library's copy of it.
#include "support/test_system.h"

#include <windows.h>

#include <random>
#include <stdexcept>
#include <string_view>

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

// Named as on POSIX: six small letters or digits (never capitals, so that
// no two test directories are equal but for case), the same length every
// time, so that a message naming one wraps the same way in every run.
std::string MakeTempDirectory() {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0) throw std::runtime_error("no temporary directory");
  const std::string dir = win::Utf8(std::wstring_view(base, n));
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int tries = 0; tries < 1000; ++tries) {
    std::string path = dir + "bausatz-test-";
    for (int k = 0; k < 6; ++k) path += kLetters[pick(random)];
    if (CreateDirectoryW(win::SystemPath(path).c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("no test directory could be made");
}

}  // namespace bausatz::testing

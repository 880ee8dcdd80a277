// UTF-8 names for the system in UTF-16, and the plain file calls every
// file of the Windows twin uses.
#include "platform/win/win_text.h"

#include <vector>

#include "platform/utf8.h"

namespace bausatz::win {

std::wstring Wide(std::string_view utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    std::size_t n = Utf8SequenceLength(utf8, i);
    if (n == 0) {
      c = static_cast<unsigned char>(utf8[i]);  // no strict UTF-8: the byte's value
      n = 1;
    } else {
      c = DecodeUtf8(utf8, i, n);
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      wide.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else {
      wide.push_back(static_cast<wchar_t>(c));
    }
    i += n;
  }
  return wide;
}

std::string Utf8(std::wstring_view wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
    AppendUtf8(utf8, c);  // a lone surrogate is kept as its three bytes
  }
  return utf8;
}

std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Wide(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
  // The prefixed form is taken as it stands: the name is made whole first
  // (the working directory before a relative one, "." and ".." resolved),
  // as the system does for a short one.
  std::wstring full(wide.size() + MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return wide;
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string Environment(const char* name) {
  std::wstring wname = Wide(name);
  std::vector<wchar_t> value(256);
  for (;;) {
    DWORD n = GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    if (n < value.size()) return Utf8(std::wstring_view(value.data(), n));
    value.resize(n);
  }
}

bool HasEnvironment(const char* name) {
  return GetEnvironmentVariableW(Wide(name).c_str(), nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

FileHandle OpenForReading(const std::string& path, int& error) {
  HANDLE h = CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  error = h == INVALID_HANDLE_VALUE ? LastError() : 0;
  return FromHandle(h);
}

std::int64_t ReadSome(FileHandle file, char* into, std::size_t size, int& error) {
  DWORD got = 0;
  DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!ReadFile(ToHandle(file), into, want, &got, nullptr)) {
    error = LastError();
    // The other end of a pipe closed: the end of the input, not an error.
    if (error == ERROR_BROKEN_PIPE) return error = 0, 0;
    return -1;
  }
  return got;
}

std::int64_t ReadAt(FileHandle file, char* into, std::size_t size, FileOffset at, int& error) {
  HANDLE h = ToHandle(file);
  LARGE_INTEGER zero{}, here{};
  if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT)) return error = LastError(), -1;
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(at & 0xFFFFFFFF);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(at) >> 32);
  DWORD got = 0;
  DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  BOOL ok = ReadFile(h, into, want, &got, &where);
  error = ok ? 0 : LastError();
  SetFilePointerEx(h, here, nullptr, FILE_BEGIN);  // the shared position stays where it was
  if (!ok && error == ERROR_HANDLE_EOF) return error = 0, 0;
  return ok ? static_cast<std::int64_t>(got) : -1;
}

int WriteAll(FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD done = 0;
    DWORD want = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    if (!WriteFile(ToHandle(file), bytes.data(), want, &done, nullptr)) return LastError();
    if (done == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(done);
  }
  return 0;
}

FileOffset SizeOf(FileHandle file, int& error) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(ToHandle(file), &size)) return error = LastError(), -1;
  return size.QuadPart;
}

void CloseFile(FileHandle file) {
  if (file != kNoFile) CloseHandle(ToHandle(file));
}

}  // namespace bausatz::win

// What every file of the Windows twin shares: names and environment values
// as UTF-16 for the system and UTF-8 inside, the layer's file handle as a
// system handle, and the system's error code as the layer's error number.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_types.h"

namespace bausatz::win {

// UTF-16 for the system; bytes that are no strict UTF-8 each become the
// code point of their value, so that no name is cut.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// A disk path as the system takes it: "/" as "\", and a path too long for
// the plain form made whole (a relative one below the working directory)
// and given the long-path prefix.
std::wstring SystemPath(const std::string& path);
// The value of an environment variable in UTF-8; "" when unset.
std::string Environment(const char* name);
bool HasEnvironment(const char* name);

// The layer's handle (an integer) for a system handle and back.
inline FileHandle FromHandle(HANDLE h) {
  return h == INVALID_HANDLE_VALUE ? kNoFile : static_cast<FileHandle>(reinterpret_cast<std::intptr_t>(h));
}
inline HANDLE ToHandle(FileHandle f) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(f)); }

// Win32 codes the layer gives for its own findings: a directory where a
// file was asked for, and a file that ended before the bytes it was said
// to hold.
constexpr int kErrorIsDirectory = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr int kErrorFileShrank = ERROR_HANDLE_EOF;

// The last error of the system as the layer reports it (the Win32 code).
inline int LastError() { return static_cast<int>(GetLastError()); }

// Opens an existing file to read, shared with every other reader and
// writer (a file being replaced may be renamed meanwhile). kNoFile with
// error set.
FileHandle OpenForReading(const std::string& path, int& error);
// Reads up to size bytes at the file's position; the count, or -1 with
// error set.
std::int64_t ReadSome(FileHandle file, char* into, std::size_t size, int& error);
// Reads at an offset without moving the file's position (a handle opened
// without overlapped I/O moves it: it is put back).
std::int64_t ReadAt(FileHandle file, char* into, std::size_t size, FileOffset at, int& error);
// Writes all bytes at the file's position; 0 or the error.
int WriteAll(FileHandle file, std::string_view bytes);
// The size of the file; -1 with error set.
FileOffset SizeOf(FileHandle file, int& error);
void CloseFile(FileHandle file);

}  // namespace bausatz::win

// The Windows calls of the line writer. Files are written as bytes;
// standard output that is a console gets the text through WriteConsoleW,
// as UTF-16.
#include <windows.h>

#include "platform/file_calls.h"
#include "platform/win/win_text.h"

namespace bausatz {
namespace {

// The bytes of text up to its last whole UTF-8 sequence (the rest may be
// completed by the next write).
std::size_t WholeSequences(std::string_view text) {
  std::size_t end = text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) end = text.size() - back;
    break;
  }
  return end;
}

}  // namespace

FileOffset FileSizeOf(FileHandle file, int& error) { return win::SizeOf(file, error); }

std::int64_t ReadBytesAt(FileHandle file, char* destination, std::size_t size, FileOffset at, int& error) {
  return win::ReadAt(file, destination, size, at, error);
}

std::size_t WriteOut(FileHandle file, std::string_view bytes, bool text, int& error) {
  HANDLE h = win::ToHandle(file);
  DWORD mode = 0;
  if (text && GetConsoleMode(h, &mode)) {
    // A console shows characters, not bytes: the text goes as UTF-16.
    std::size_t whole = WholeSequences(bytes);
    std::wstring wide = win::Wide(bytes.substr(0, whole));
    for (std::size_t done = 0; done < wide.size() && error == 0;) {
      DWORD n = 0;
      if (!WriteConsoleW(h, wide.data() + done, static_cast<DWORD>(wide.size() - done), &n, nullptr) || n == 0)
        error = win::LastError();
      done += n;
    }
    return whole;
  }
  error = win::WriteAll(file, bytes);
  return bytes.size();
}

FileHandle StandardOutputFile() { return win::FromHandle(GetStdHandle(STD_OUTPUT_HANDLE)); }

}  // namespace bausatz

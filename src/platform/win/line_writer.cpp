// Text lines written to a file with CR LF (or the line end set), errors
// kept until the close. Files are written as bytes; standard output that is
// a console gets the text through WriteConsoleW, as UTF-16.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/win/win_text.h"

namespace bausatz {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;  // few large writes
constexpr char kEndOfFile = 0x1A;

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

int LineWriter::Open(std::string_view name, bool append, DirectoryListings* listings, Encoding nameEncoding) {
  Abandon();
  utf8_ = false;
  path_ = DiskPath(name, listings, nameEncoding);
  HANDLE h = CreateFileW(win::SystemPath(path_).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return win::LastError();
  FileHandle file = win::FromHandle(h);
  error_ = 0;
  if (append) {
    int error = 0;
    FileOffset size = win::SizeOf(file, error);
    if (size > 0) {
      char tail[128];
      FileOffset from = size > 128 ? size - 128 : 0;
      std::int64_t n = win::ReadAt(file, tail, static_cast<std::size_t>(size - from), from, error);
      for (std::int64_t i = 0; i < n; ++i)
        if (tail[i] == kEndOfFile) {
          LARGE_INTEGER cut{};
          cut.QuadPart = from + i;
          if (!SetFilePointerEx(h, cut, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) error_ = win::LastError();
          size = from + i;
          break;
        }
    }
    LARGE_INTEGER zero{};
    SetFilePointerEx(h, zero, nullptr, FILE_END);
  }
  fd_ = file;
  ownsFd_ = true;
  lineEnd_ = "\r\n";
  from_ = to_ = Encoding::Cp437;
  replaced_ = 0;
  return 0;
}

int LineWriter::OpenReplacement(const std::string& diskPath, const std::string& tempName, FileOffset appendAt,
                                FileMode newMode) {
  Abandon();
  utf8_ = false;
  path_ = diskPath;
  int error = replacement_.Begin(diskPath, tempName, appendAt, newMode);
  if (error != 0) return error;
  fd_ = replacement_.Fd();
  path_ = replacement_.Path();
  ownsFd_ = false;  // the replacement closes it
  error_ = 0;
  lineEnd_ = "\r\n";
  from_ = to_ = Encoding::Cp437;
  replaced_ = 0;
  return 0;
}

int LineWriter::OpenStandardOutput() {
  Abandon();
  fd_ = win::FromHandle(GetStdHandle(STD_OUTPUT_HANDLE));
  ownsFd_ = false;
  utf8_ = true;
  path_ = "-";
  error_ = 0;
  lineEnd_ = "\r\n";
  from_ = to_ = Encoding::Cp437;
  replaced_ = 0;
  return 0;
}

void LineWriter::FlushBuffer() {
  if (fd_ == kNoFile) {
    buffer_.clear();
    return;
  }
  HANDLE h = win::ToHandle(fd_);
  DWORD mode = 0;
  if (utf8_ && GetConsoleMode(h, &mode)) {
    // A console shows characters, not bytes: the text goes as UTF-16.
    std::size_t whole = WholeSequences(buffer_);
    std::wstring wide = win::Wide(std::string_view(buffer_).substr(0, whole));
    for (std::size_t done = 0; done < wide.size() && error_ == 0;) {
      DWORD n = 0;
      if (!WriteConsoleW(h, wide.data() + done, static_cast<DWORD>(wide.size() - done), &n, nullptr) || n == 0)
        error_ = win::LastError();
      done += n;
    }
    buffer_.erase(0, whole);
    return;
  }
  if (error_ == 0) error_ = win::WriteAll(fd_, buffer_);
  buffer_.clear();
}

void LineWriter::Append(std::string_view bytes) {
  if (!beforeNext_.empty()) {
    buffer_.append(beforeNext_);
    beforeNext_.clear();
  }
  if (utf8_)
    buffer_.append(Cp437ToUtf8(bytes));
  else
    buffer_.append(bytes);
}

void LineWriter::WriteBytes(std::string_view bytes) {
  if (fd_ == kNoFile) return;
  Append(bytes);
  if (buffer_.size() >= kWriteChunk) FlushBuffer();
}

void LineWriter::WriteLine(std::string_view text) {
  if (fd_ == kNoFile) return;
  if (from_ != to_)
    Append(ConvertText(text, from_, to_, &replaced_));
  else
    Append(text);
  Append(lineEnd_);
  if (buffer_.size() >= kWriteChunk) FlushBuffer();
}

void LineWriter::WriteRawLine(std::string_view text) {
  WriteBytes(text);
  WriteBytes(lineEnd_);
}

int LineWriter::Close() {
  if (fd_ == kNoFile) return error_;
  FlushBuffer();
  buffer_.clear();  // an unfinished character at the end is not written
  if (replacement_.Active()) {
    int error = replacement_.Finish();
    if (error_ == 0) error_ = error;
  } else if (ownsFd_ && !CloseHandle(win::ToHandle(fd_)) && error_ == 0) {
    error_ = win::LastError();
  }
  fd_ = kNoFile;
  return error_;
}

void LineWriter::Abandon() {
  if (replacement_.Active()) {
    replacement_.Rollback();
  } else if (fd_ != kNoFile) {
    FlushBuffer();  // a file written in place keeps what was written
    if (ownsFd_) CloseHandle(win::ToHandle(fd_));
  }
  buffer_.clear();
  beforeNext_.clear();
  fd_ = kNoFile;
}

}  // namespace bausatz

// Text lines written to a file with CR LF (or the line end set), errors
// kept until the close.
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/file_calls.h"
#include "platform/files.h"
#include "platform/text.h"

namespace bausatz {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;  // few large writes

}  // namespace

int LineWriter::OpenReplacement(const std::string& diskPath, const std::string& tempName, FileOffset appendAt,
                                FileMode newMode) {
  Abandon();
  utf8_ = false;
  path_ = diskPath;
  int error = replacement_.Begin(diskPath, tempName, appendAt, newMode);
  if (error != 0) return error;
  path_ = replacement_.Path();
  Start(replacement_.Fd());
  return 0;
}

int LineWriter::OpenStandardOutput() {
  Abandon();
  utf8_ = true;
  path_ = "-";
  Start(StandardOutputFile());
  return 0;
}

void LineWriter::Start(FileHandle file) {
  fd_ = file;
  error_ = 0;
  lineEnd_ = "\r\n";
  from_ = to_ = Encoding::Cp437;
  replaced_ = 0;
}

void LineWriter::FlushBuffer() {
  std::size_t done = buffer_.size();  // after an error the bytes are dropped
  if (fd_ != kNoFile && error_ == 0) done = WriteOut(fd_, buffer_, utf8_, error_);
  if (done == buffer_.size())
    buffer_.clear();
  else
    buffer_.erase(0, done);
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
  buffer_.clear();              // an unfinished character at the end is not written
  if (replacement_.Active()) {  // standard output stays open
    int error = replacement_.Finish();
    if (error_ == 0) error_ = error;
  }
  fd_ = kNoFile;
  return error_;
}

void LineWriter::Abandon() {
  if (replacement_.Active()) {
    replacement_.Rollback();
  } else if (fd_ != kNoFile) {
    FlushBuffer();  // standard output keeps what was written
  }
  buffer_.clear();
  beforeNext_.clear();
  fd_ = kNoFile;
}

}  // namespace bausatz

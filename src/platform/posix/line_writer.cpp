// Text lines written to a file with CR LF (or the line end set), errors
// kept until the close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/text.h"

namespace bausatz {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;  // few large writes
constexpr char kEndOfFile = 0x1A;

}  // namespace

int LineWriter::Open(std::string_view name, bool append, DirectoryListings* listings, Encoding nameEncoding) {
  Abandon();
  utf8_ = false;
  path_ = DiskPath(name, listings, nameEncoding);
  int flags = O_CLOEXEC | O_CREAT | (append ? O_RDWR : (O_WRONLY | O_TRUNC));
  int fd = open(path_.c_str(), flags, 0666);
  if (fd < 0) return errno;
  if (append) {
    off_t size = lseek(fd, 0, SEEK_END);
    if (size > 0) {
      char tail[128];
      off_t from = size > 128 ? size - 128 : 0;
      ssize_t n = pread(fd, tail, static_cast<std::size_t>(size - from), from);
      for (ssize_t i = 0; i < n; ++i)
        if (tail[i] == kEndOfFile) {
          if (ftruncate(fd, from + i) != 0) error_ = errno;
          lseek(fd, 0, SEEK_END);
          break;
        }
    }
  }
  fd_ = fd;
  ownsFd_ = true;
  error_ = 0;
  lineEnd_ = "\r\n";
  from_ = to_ = Encoding::Cp437;
  replaced_ = 0;
  return 0;
}

int LineWriter::OpenReplacement(const std::string& diskPath, const std::string& tempName, off_t appendAt,
                                mode_t newMode) {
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
  fd_ = 1;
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
  std::size_t done = 0;
  while (done < buffer_.size() && error_ == 0) {
    ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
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
  if (fd_ < 0) return;
  Append(bytes);
  if (buffer_.size() >= kWriteChunk) FlushBuffer();
}

void LineWriter::WriteLine(std::string_view text) {
  if (fd_ < 0) return;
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
  if (fd_ < 0) return error_;
  FlushBuffer();
  if (replacement_.Active()) {
    int error = replacement_.Finish();
    if (error_ == 0) error_ = error;
  } else if (ownsFd_ && close(fd_) != 0 && error_ == 0) {
    error_ = errno;
  }
  fd_ = -1;
  return error_;
}

void LineWriter::Abandon() {
  if (replacement_.Active()) {
    replacement_.Rollback();
  } else if (fd_ >= 0) {
    FlushBuffer();  // a file written in place keeps what was written
    if (ownsFd_) close(fd_);
  }
  buffer_.clear();
  beforeNext_.clear();
  fd_ = -1;
}

}  // namespace bausatz

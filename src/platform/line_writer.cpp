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

namespace bausatz {
namespace {

constexpr std::size_t kWriteChunk = 1 << 16;
constexpr char kEndOfFile = 0x1A;

}  // namespace

int LineWriter::Open(std::string_view name, bool append, DirectoryListings* listings) {
  Abandon();
  utf8_ = false;
  path_ = DiskPath(name, listings);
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
  removeOnAbandon_ = false;
  error_ = 0;
  lineEnd_ = "\r\n";
  return 0;
}

int LineWriter::CreateExclusive(const std::string& diskPath) {
  Abandon();
  utf8_ = false;
  int fd = open(diskPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  path_ = diskPath;
  if (fd < 0 && errno == EEXIST) {
    std::string pattern = diskPath + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd = mkostemp(buf.data(), O_CLOEXEC);
    path_ = buf.data();
  }
  if (fd < 0) return errno;
  fd_ = fd;
  ownsFd_ = true;
  removeOnAbandon_ = true;
  error_ = 0;
  lineEnd_ = "\r\n";
  return 0;
}

int LineWriter::OpenStandardOutput() {
  Abandon();
  fd_ = 1;
  ownsFd_ = false;
  utf8_ = true;
  removeOnAbandon_ = false;
  path_ = "-";
  error_ = 0;
  lineEnd_ = "\r\n";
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

void LineWriter::WriteBytes(std::string_view bytes) {
  if (fd_ < 0) return;
  if (utf8_)
    buffer_.append(Cp437ToUtf8(bytes));
  else
    buffer_.append(bytes);
  if (buffer_.size() >= kWriteChunk) FlushBuffer();
}

void LineWriter::WriteLine(std::string_view text) {
  WriteBytes(text);
  WriteBytes(lineEnd_);
}

int LineWriter::Close() {
  if (fd_ < 0) return error_;
  FlushBuffer();
  if (removeOnAbandon_ && error_ == 0 && fsync(fd_) != 0) error_ = errno;
  if (ownsFd_ && close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  removeOnAbandon_ = false;
  return error_;
}

void LineWriter::Abandon() {
  if (fd_ < 0) return;
  if (!removeOnAbandon_) FlushBuffer();
  buffer_.clear();
  if (ownsFd_) close(fd_);
  if (removeOnAbandon_) unlink(path_.c_str());
  fd_ = -1;
  removeOnAbandon_ = false;
}

}  // namespace bausatz

/*
 * Finds names on disk without regard to letter case, reads text line by line and writes it through
 * a buffer, all with plain system calls. A CP437 name becomes a UTF-8 path one component at a
 * time; opening by path skips that step. Both ways of reading a line share one look-ahead, which
 * refills the buffer and stops at the 1A end mark. Writing collects bytes and keeps the first
 * write error for closing to return. To replace a file, the new one is created beside it, written,
 * closed and then renamed over the target, in that order.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"

namespace bausatz {
namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::size_t kWriteChunk = 1 << 16;
constexpr char kEndOfFile = 0x1A;

// Whether any byte of the word is CR, LF or Ctrl-Z (the classic test for a
// zero byte, applied to the word xor each of them).
bool HasLineByte(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  // A byte equal to the one sought is 00 after the xor; 00 - 01 borrows and sets its high bit,
  // while ~x keeps bytes that had the high bit already from counting. The result says that a match
  // exists, not where.
  auto zero = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
  return zero(w ^ (kOnes * '\r')) || zero(w ^ (kOnes * '\n')) || zero(w ^ (kOnes * 0x1A));
}

// The first CR, LF or Ctrl-Z in [p, end), or end.
const char* SkipPlainBytes(const char* p, const char* end) {
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    // The byte loop below finds the place inside this word, and also handles a tail shorter than 8
    // bytes.
    if (HasLineByte(w)) break;
    p += 8;
  }
  while (p < end && *p != '\r' && *p != '\n' && *p != kEndOfFile) ++p;
  return p;
}

// With lstat a link counts as an entry even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name matches component under UpcaseGerman.
std::string MatchEntry(const std::string& dir, const std::string& componentCp437) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return {};
  std::string want = UpcaseGerman(componentCp437);
  std::vector<std::string> hits;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Hits are collected to the end because readdir gives no fixed order; the smallest in byte
    // order makes the choice repeatable, so "README" wins over "Readme".
    if (UpcaseGerman(Utf8ToCp437(name)) == want) hits.push_back(name);
  }
  closedir(d);
  if (hits.empty()) return {};
  return *std::min_element(hits.begin(), hits.end());
}

}  // namespace

std::string DiskPath(std::string_view name) {
  std::string path;  // resolved so far, UTF-8
  std::size_t start = 0;
  if (!name.empty() && name[0] == '/') {
    path = "/";
    start = 1;
  }
  // Below a missing component there is nothing to list, so the rest of the name is converted and
  // appended as spelled.
  bool resolving = true;  // false once a component does not exist
  // The = lets a name ending in "/" run once more with an empty component: for "a/" start is 2,
  // the size, and the path stays "a/".
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    std::size_t end = slash == std::string_view::npos ? name.size() : slash;
    std::string comp(name.substr(start, end - start));
    std::string disk = Cp437ToUtf8(comp);
    if (!comp.empty() && comp != "." && comp != ".." && resolving) {
      std::string dir = path;
      // The exact spelling wins, and the directory is read just when that fails.
      if (!Exists(dir + disk)) {
        std::string hit = MatchEntry(dir.empty() ? "." : dir, comp);
        if (hit.empty())
          resolving = false;
        else
          disk = hit;
      }
    }
    path += disk;
    if (slash == std::string_view::npos) break;
    path += '/';
    start = slash + 1;
  }
  return path;
}

bool IsExistingFile(std::string_view name) {
  struct stat st {};
  return stat(DiskPath(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string FirstLineEnd(std::string_view name) {
  LineReader r;
  if (r.Open(name) != 0) return "\r\n";
  std::string line, ending;
  // An empty ending means the last line had none; the next call then returns false and the default
  // applies.
  while (r.ReadRawLine(line, ending))
    if (!ending.empty()) return ending;
  return "\r\n";
}

int LineReader::Open(std::string_view name) { return OpenPath(DiskPath(name)); }

int LineReader::OpenPath(const std::string& diskPath) {
  Close();
  path_ = diskPath;
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  // Opening a directory for reading succeeds, so it has to be refused here, before a read fails on
  // it.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  fd_ = fd;
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  error_ = 0;
  return 0;
}

void LineReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
  pos_ = 0;
  eof_ = true;
}

// Leaves the byte in place, so repeated calls give the same one. A refill resets pos_ to 0 and
// overwrites the buffer, so pointers into it don't outlive a call.
int LineReader::Peek() {
  if (pos_ >= buffer_.size()) {
    if (eof_ || fd_ < 0) return -1;
    buffer_.resize(kReadChunk);
    pos_ = 0;
    ssize_t n;
    do {
      n = read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      if (n < 0) error_ = errno;
      eof_ = true;
      buffer_.clear();
      return -1;
    }
    buffer_.resize(static_cast<std::size_t>(n));
  }
  char c = buffer_[pos_];
  // Dropping the buffer and setting eof_ makes the end lasting: later calls return -1 even if
  // bytes follow the mark.
  if (c == kEndOfFile) {
    eof_ = true;
    buffer_.clear();
    pos_ = 0;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

int LineReader::Take() {
  int c = Peek();
  if (c >= 0) ++pos_;
  return c;
}

bool LineReader::AtEnd() { return Peek() < 0; }

bool LineReader::ReadLine(Str255& line) {
  line.Clear();
  if (Peek() < 0) return false;
  for (;;) {
    // Plain bytes in runs, the line end without a call per byte: the fast
    // path for long files.
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + buffer_.size();
    const char* p = SkipPlainBytes(begin, end);
    line.Append(std::string_view(begin, static_cast<std::size_t>(p - begin)));
    pos_ += static_cast<std::size_t>(p - begin);
    if (p == end) {
      // Still a line, since the check at the top saw at least one byte: a last line without a line
      // end is not lost.
      if (Peek() < 0) return true;  // the buffer is refilled, or the file ends
      continue;
    }
    if (*p == kEndOfFile) {
      Peek();  // marks the end of the file
      return true;
    }
    ++pos_;
    if (*p == '\r') {
      // A CR may be the last byte in the buffer, with its LF in the next chunk. For a full chunk
      // pos_ is then 65536, Peek refills and sets it to 0, and the LF is skipped there instead of
      // showing up as an empty line.
      if (pos_ < buffer_.size()) {
        if (buffer_[pos_] == '\n') ++pos_;
      } else if (Peek() == '\n') {
        ++pos_;
      }
    }
    return true;
  }
}

bool LineReader::ReadRawLine(std::string& line, std::string& ending) {
  line.clear();
  ending.clear();
  if (Peek() < 0) return false;
  for (;;) {
    int c = Take();
    if (c < 0) return true;
    if (c == '\r') {
      ending = "\r";
      if (Peek() == '\n') {
        Take();
        ending = "\r\n";
      }
      return true;
    }
    if (c == '\n') {
      ending = "\n";
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

int LineWriter::Open(std::string_view name, bool append) {
  Abandon();
  utf8_ = false;
  path_ = DiskPath(name);
  // Appending needs read access too, for the look at the file's tail below.
  int flags = O_CLOEXEC | O_CREAT | (append ? O_RDWR : (O_WRONLY | O_TRUNC));
  int fd = open(path_.c_str(), flags, 0666);
  if (fd < 0) return errno;
  if (append) {
    off_t size = lseek(fd, 0, SEEK_END);
    if (size > 0) {
      char tail[128];
      // Just the last 128 bytes are searched for an end mark: with 300 bytes, from is 172, and a
      // mark at i = 100 puts the cut at 272.
      off_t from = size > 128 ? size - 128 : 0;
      ssize_t n = pread(fd, tail, static_cast<std::size_t>(size - from), from);
      for (ssize_t i = 0; i < n; ++i)
        if (tail[i] == kEndOfFile) {
          if (ftruncate(fd, from + i) != 0) error_ = errno;
          // Without this the position would stay past the new end, and the next write would leave
          // a gap of zero bytes.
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
  // The name is taken, so mkostemp picks a free one by filling in the X's in place, which is why
  // it gets a writable, terminated copy. path_ must hold the name really used, as Abandon unlinks
  // it.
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
  // Descriptor 1 belongs to the process, so closing the writer flushes but leaves it open.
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
  // A write may take fewer bytes than offered, hence the loop. After an error the rest is dropped,
  // and later flushes write nothing while error_ is set.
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
  // Conversion per call is harmless: a CP437 character is one byte, so no call can split one.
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

int LineWriter::Sync() {
  if (fd_ < 0) return error_;
  FlushBuffer();
  // EINVAL is what fsync gives for a descriptor that can't be synced, such as a pipe, and is no
  // loss of data.
  if (error_ == 0 && ownsFd_ && fsync(fd_) != 0 && errno != EINVAL) error_ = errno;
  return error_;
}

int LineWriter::Close() {
  if (fd_ < 0) return error_;
  FlushBuffer();
  // New contents must reach the disk before a rename puts them in the old file's place. Clearing
  // removeOnAbandon_ below then keeps the destructor from deleting the file.
  if (removeOnAbandon_ && error_ == 0 && fsync(fd_) != 0) error_ = errno;
  if (ownsFd_ && close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  removeOnAbandon_ = false;
  return error_;
}

void LineWriter::Abandon() {
  if (fd_ < 0) return;
  // A file opened by name or standard output still gets its buffered text; a temporary file is
  // about to be unlinked, so its text is dropped.
  if (!removeOnAbandon_) FlushBuffer();
  buffer_.clear();
  if (ownsFd_) close(fd_);
  if (removeOnAbandon_) unlink(path_.c_str());
  fd_ = -1;
  removeOnAbandon_ = false;
}

std::string FollowLinks(const std::string& diskPath) {
  char resolved[PATH_MAX];
  // realpath fails when a component is missing, as for a target not yet created; the path is then
  // used as given.
  if (realpath(diskPath.c_str(), resolved) != nullptr) return resolved;
  return diskPath;
}

int ReplaceByRename(const std::string& tempDiskPath, const std::string& targetDiskPath) {
  // Renaming over a link would replace the link itself, so the file it leads to becomes the
  // target.
  std::string target = FollowLinks(targetDiskPath);
  struct stat st {};
  // The permission bits are copied before the rename, so the target doesn't appear with the
  // temporary file's 0600 in between. With no target yet, the temporary file keeps its own mode.
  if (stat(target.c_str(), &st) == 0 && chmod(tempDiskPath.c_str(), st.st_mode & 07777) != 0) return errno;
  if (rename(tempDiskPath.c_str(), target.c_str()) != 0) return errno;
  return 0;
}

}  // namespace bausatz

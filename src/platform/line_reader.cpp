// Text lines read from a file: ended by CR, CR LF or LF, the file ended
// by its first Ctrl-Z (or, for a mail file, by a run of them at its end).
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/line_scan.h"
#include "platform/read_calls.h"

namespace bausatz {
namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr char kEndOfFile = 0x1A;

}  // namespace

std::string FirstLineEndOfPath(const std::string& diskPath, int& error) {
  LineReader r;
  error = r.OpenPath(diskPath, EndMark::TrailingRun);
  if (error != 0) return "\r\n";
  std::string line, ending;
  while (r.ReadRawLine(line, ending))
    if (!ending.empty()) return ending;
  error = r.Error();
  return "\r\n";
}

int LineReader::OpenPath(const std::string& diskPath, EndMark mark, Links links) {
  Close();
  path_ = diskPath;
  FileHandle file = kNoFile;
  bool regular = false;
  if (int error = OpenForReading(path_, links, file, regular); error != 0) return error;
  markIsByte_ = false;
  left_ = -1;
  if (mark == EndMark::TrailingRun && regular) {
    TextEnd end;
    if (int error = MeasureTextEndOf(file, end); error != 0) {
      CloseForReading(file);
      return error;
    }
    markIsByte_ = true;
    left_ = end.length;
  }
  fd_ = file;
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  error_ = 0;
  detect_ = false;
  wholeText_ = {};
  started_ = false;
  bom_ = false;
  detected_ = FileEncoding::Undecided;
  firstEnding_.clear();
  return 0;
}

void LineReader::Close() {
  CloseForReading(fd_);
  fd_ = kNoFile;
  buffer_.clear();
  pos_ = 0;
  eof_ = true;
}

int LineReader::Peek() {
  if (pos_ >= buffer_.size()) {
    if (eof_ || fd_ == kNoFile) return -1;
    std::size_t want = kReadChunk;
    if (left_ >= 0 && static_cast<FileOffset>(want) > left_) want = static_cast<std::size_t>(left_);
    buffer_.resize(want);
    pos_ = 0;
    std::int64_t n = 0;
    int error = 0;
    if (want > 0) n = ReadSome(fd_, buffer_.data(), buffer_.size(), error);
    if (n <= 0) {
      if (n < 0) error_ = error;
      eof_ = true;
      buffer_.clear();
      return -1;
    }
    buffer_.resize(static_cast<std::size_t>(n));
    if (left_ >= 0) left_ -= n;
    if (!started_) {
      started_ = true;
      if (detect_ && StartsWithBom(buffer_)) {
        bom_ = true;
        detected_ = FileEncoding::Utf8;
        pos_ = kByteOrderMark.size();
        return Peek();
      }
    }
  }
  char c = buffer_[pos_];
  if (c == kEndOfFile && !markIsByte_) {
    eof_ = true;
    buffer_.clear();
    pos_ = 0;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

bool LineReader::AtEnd() { return Peek() < 0; }

std::uint64_t LineReader::RegularSize() const { return fd_ == kNoFile ? 0 : RegularFileSize(fd_); }

std::uint64_t LineReader::ReadBytes(char* destination, std::uint64_t count) {
  std::uint64_t done = 0;
  while (fd_ != kNoFile && done < count && !eof_) {
    std::uint64_t want = std::min<std::uint64_t>(count - done, std::uint64_t{1} << 30);
    int error = 0;
    std::int64_t n = ReadSome(fd_, destination + done, static_cast<std::size_t>(want), error);
    if (n <= 0) {
      if (n < 0) error_ = error;
      eof_ = true;
      break;
    }
    done += static_cast<std::uint64_t>(n);
  }
  return done;
}

bool LineReader::ReadLine(Str255& line) {
  line.Clear();
  if (Peek() < 0) return false;
  // Until the encoding is decided a line is taken as UTF-8 counts it (for
  // ASCII the same as CP437), and cut again should it turn out CP437.
  const bool deciding = detect_ && detected_ == FileEncoding::Undecided;
  const Encoding lineEncoding = line.encoding();
  if (deciding) line.SetEncoding(Encoding::Utf8);
  std::string spill;  // a line across the end of the buffer, gathered before the cut
  bool spilled = false;
  auto gather = [&spill](std::string_view part) {  // enough of it for the longest cut
    constexpr std::size_t kKept = Str255::kBytes + 4;
    spill.append(part.substr(0, kKept - std::min(spill.size(), kKept)));
  };
  std::string ending;
  for (;;) {
    // Plain bytes in runs, the line end without a call per byte: the fast
    // path for long files.
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + buffer_.size();
    const char* p = FindLineEnd(begin, end);
    std::string_view part(begin, static_cast<std::size_t>(p - begin));
    pos_ += part.size();
    if (p == end) {
      gather(part);
      spilled = true;
      if (Peek() < 0) break;  // the buffer is refilled, or the file ends
      continue;
    }
    if (spilled)
      gather(part);
    else
      line.Assign(part);
    if (*p == kEndOfFile) {
      if (markIsByte_) {
        line.Append(std::string_view(p, 1));
        ++pos_;
        continue;
      }
      Peek();  // marks the end of the file
      break;
    }
    ++pos_;
    ending.assign(1, *p);
    if (*p == '\r') {
      if (pos_ < buffer_.size()) {
        if (buffer_[pos_] == '\n') ++pos_, ending += '\n';
      } else if (Peek() == '\n') {
        ++pos_;
        ending += '\n';
      }
    }
    break;
  }
  if (spilled) line.Assign(spill);
  if (firstEnding_.empty()) firstEnding_ = ending;
  if (deciding) {
    detected_ = DecideEncoding(line.view());
    if (detected_ != FileEncoding::Utf8) line.Truncate(Str255::kCapacity);
    line.SetEncoding(lineEncoding);
  }
  return true;
}

void LineReader::NoteWholeFile(bool bom, std::string_view text) {
  bom_ = bom;
  if (bom) detected_ = FileEncoding::Utf8;
  wholeText_ = text;
}

void LineReader::NoteDecision(FileEncoding found, std::string_view firstEnding) {
  if (detected_ == FileEncoding::Undecided) detected_ = found;
  if (firstEnding_.empty()) firstEnding_ = firstEnding;
}

FileEncoding DetectFileEncoding(const std::string& diskPath, bool& bom) {
  LineReader r;
  bom = false;
  if (r.OpenPath(diskPath) != 0) return FileEncoding::Undecided;
  r.DetectEncoding();
  Str255 line;
  while (r.Detected() == FileEncoding::Undecided && r.ReadLine(line)) {
  }
  bom = r.StartedWithBom();
  return r.Detected();
}

namespace {

// The encoding the first line with a byte above 7F gives (Undecided when
// there is none before the first 1A).
FileEncoding DecisionAhead(std::string_view text) {
  constexpr std::size_t kLineKept = 4096;  // of the deciding line, enough to decide
  const char* found = FindHighBeforeEndMark(text.data(), text.data() + text.size());
  if (found == nullptr) return FileEncoding::Undecided;
  std::size_t high = static_cast<std::size_t>(found - text.data());
  std::size_t start = text.find_last_of("\r\n", high);
  start = start == std::string_view::npos ? 0 : start + 1;
  const std::size_t stop = static_cast<std::size_t>(FindLineEnd(found, text.data() + text.size()) - text.data());
  return DecideEncoding(text.substr(start, std::min(stop - start, kLineKept)));
}

}  // namespace

FileEncoding LineReader::DecideAhead() {
  if (detected_ == FileEncoding::Undecided) detected_ = DecisionAhead(wholeText_);
  return detected_;
}

bool LineReader::ReadRawLine(std::string& line, std::string& ending) {
  line.clear();
  ending.clear();
  if (Peek() < 0) return false;
  // The bytes up to the line end in runs, as ReadLine takes them; Peek
  // refills the buffer and ends the file at its mark.
  while (Peek() >= 0) {
    const char* begin = buffer_.data() + pos_;
    const char* p = FindLineEnd(begin, buffer_.data() + buffer_.size());
    line.append(begin, p);
    pos_ += static_cast<std::size_t>(p - begin);
    if (pos_ == buffer_.size()) continue;
    if (*p == kEndOfFile) {
      if (!markIsByte_) {
        Peek();  // marks the end of the file
        break;
      }
      line.push_back(*p);
      ++pos_;
      continue;
    }
    ++pos_;
    ending.assign(1, *p);
    if (*p == '\r' && Peek() == '\n') {
      ++pos_;
      ending += '\n';
    }
    break;
  }
  return true;
}

}  // namespace bausatz

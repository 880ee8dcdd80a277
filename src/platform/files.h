// Text files as the tool sees them: names matched without regard to
// letter case, lines ended by CR, CR LF or LF and the file by 1A hex,
// lines written with CR LF, errors as errno values.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fixed_string.h"

namespace bausatz {

class DirectoryListings;

// The path on disk for a code page 437 name: for every component an entry
// of exactly that name, else the first (in name order) equal under
// UpcaseGerman, else the component as spelled. With listings, each
// directory is read once for the run instead of at every look-up.
std::string DiskPath(std::string_view name, DirectoryListings* listings = nullptr);

// Whether the name is an existing file that is not a directory.
bool IsExistingFile(std::string_view name);

// The first line end of a file ("\r\n" when it has none or cannot be read).
std::string FirstLineEnd(std::string_view name);

class LineReader {
 public:
  LineReader() = default;
  ~LineReader() { Close(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // 0 on success, else the errno of the failed open.
  int Open(std::string_view name);
  // The same for a path on disk, taken as it stands.
  int OpenPath(const std::string& diskPath);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // No line left: the physical end or the first 1A hex.
  bool AtEnd();
  // The next line cut to 255 characters; the rest of a longer line is
  // passed over. False at the end.
  bool ReadLine(Str255& line);
  // The next line whole, with the bytes that ended it ("" at the end of
  // the file). False at the end.
  bool ReadRawLine(std::string& line, std::string& ending);
  // errno of a failed read, 0 when none.
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  int Peek();  // next byte, or -1 at the end
  int Take();

  int fd_ = -1;
  std::string path_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  int error_ = 0;
};

class LineWriter {
 public:
  LineWriter() = default;
  ~LineWriter() { Abandon(); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Creates or empties the file, or opens it at its end (cutting it at a
  // Ctrl-Z among its last 128 bytes). 0 or the errno.
  int Open(std::string_view name, bool append, DirectoryListings* listings = nullptr);
  // A new file, created exclusively and never through a link, mode 0600;
  // when the name is taken, a unique name in the same directory.
  int CreateExclusive(const std::string& diskPath);
  // Standard output; the text goes out as UTF-8 for the reader's terminal.
  int OpenStandardOutput();

  void SetLineEnd(std::string_view ending) { lineEnd_ = ending; }
  void WriteLine(std::string_view text);
  void WriteBytes(std::string_view bytes);
  // Closes (a temporary file flushed to the disk first); 0 or the first
  // errno met since the open.
  int Close();
  // Closes without caring for errors; a file made by CreateExclusive that
  // was never closed properly is removed again.
  void Abandon();
  bool IsOpen() const { return fd_ >= 0; }
  // Made by CreateExclusive and not yet closed.
  bool IsTemporary() const { return removeOnAbandon_; }
  const std::string& Path() const { return path_; }

 private:
  void FlushBuffer();

  int fd_ = -1;
  bool ownsFd_ = true;
  bool removeOnAbandon_ = false;
  bool utf8_ = false;
  std::string path_;
  std::string buffer_;
  std::string lineEnd_ = "\r\n";
  int error_ = 0;
};

// Puts the complete temporary file in place of the target in one step,
// with the target's permission bits. When the target is a symbolic link
// the file it points to is replaced. 0 or the errno.
int ReplaceByRename(const std::string& tempDiskPath, const std::string& targetDiskPath);

// The file a path finally names, links followed (the path itself when it
// does not exist).
std::string FollowLinks(const std::string& diskPath);

}  // namespace bausatz

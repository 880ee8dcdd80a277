// Text files as the tool sees them: names matched without regard to
// letter case, lines ended by CR, CR LF or LF and the file by 1A hex,
// lines written with CR LF, errors as errno values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_types.h"
#include "platform/fixed_string.h"
#include "platform/replacement.h"
#include "platform/text.h"

namespace bausatz {

class DirectoryListings;

// How the last component of a path is looked up: as every other one, or
// (a file the run writes) only as spelled, so that it never replaces an
// entry whose name differs from it in letter case.
enum class LastComponent { AnyCase, Exact };

// The path on disk for a name (code page 437, or UTF-8 as a UTF-8 run
// keeps its output names): for every component an entry of exactly that
// name, else the first (in name order) equal under UpcaseGerman, else the
// component as spelled; the last one with Exact always as spelled. With
// listings, each directory is read once for the run instead of at every
// look-up.
std::string DiskPath(std::string_view name, DirectoryListings* listings = nullptr,
                     Encoding nameEncoding = Encoding::Cp437, LastComponent last = LastComponent::AnyCase);
// The path of a name as messages show it (UTF-8): the components that
// exist as DiskPath finds them, in the spelling of their directory
// entries, and from the first one that does not exist on the rest as
// `typed` spells it (the last one with Exact always so). typed is the same
// name (same encoding, same length) before it was upper-cased; any other
// text is not taken.
std::string DiskSpelling(std::string_view name, std::string_view typed, Encoding nameEncoding = Encoding::Cp437,
                         LastComponent last = LastComponent::AnyCase);

// Whether the name is an existing file that is not a directory.
bool IsExistingFile(std::string_view name);
// The same for a path on disk, taken as it stands.
bool IsExistingFileAtPath(const std::string& diskPath);

// How the links in a name are followed when a file is opened to be read.
enum class Links {
  System,   // as the kernel and its setting follow them
  Guarded,  // by the layer's link rule (a link in a shared directory only where it is safe)
};

// How a file's end mark (1A hex) ends it.
enum class EndMark {
  First,        // the first 1A ends the file
  TrailingRun,  // only a run of 1A bytes that ends the file is cut off
};

// The encoding of a file as its first line with a byte above 7F (or a
// BOM) tells; Undecided for a pure ASCII file or one that cannot be read.
FileEncoding DetectFileEncoding(const std::string& diskPath, bool& bom);

// The first line end of a file on disk, its path taken as it stands
// ("\r\n" when it has none), the file read by the rule of TrailingRun;
// error gets 0 or the errno of a failed read.
std::string FirstLineEndOfPath(const std::string& diskPath, int& error);

// The end of a text file by the rule of TrailingRun.
struct TextEnd {
  FileOffset length = 0;  // the bytes before the run of end marks
  bool endsLine = true;   // those bytes are none or end in CR or LF
};
// 0 or the errno of a failed read.
int MeasureTextEnd(const std::string& diskPath, TextEnd& end);
int MeasureTextEndOf(FileHandle file, TextEnd& end);

class LineReader {
 public:
  LineReader() = default;
  ~LineReader() { Close(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens a path on disk, taken as it stands: 0 on success, else the
  // errno of the failed open; with Links::Guarded the errno may be
  // kLinkNotFollowed or kNameChanged.
  int OpenPath(const std::string& diskPath, EndMark mark = EndMark::First, Links links = Links::System);
  void Close();
  bool IsOpen() const { return fd_ != kNoFile; }
  FileHandle Fd() const { return fd_; }
  // No line left: the physical end or the end mark.
  bool AtEnd();
  // The next line cut to 255 characters; the rest of a longer line is
  // passed over. False at the end.
  bool ReadLine(Str255& line);
  // The next line whole, with the bytes that ended it ("" at the end of
  // the file). False at the end.
  bool ReadRawLine(std::string& line, std::string& ending);

  // From now on ReadLine decides the file's encoding: a BOM at the start
  // is taken off, and the first line with a byte above 7F decides (that
  // line is cut to 255 characters as UTF-8 counts them when it is UTF-8).
  void DetectEncoding() { detect_ = true; }
  FileEncoding Detected() const { return detected_; }
  bool StartedWithBom() const { return bom_; }
  // The end of the first line ReadLine read ("" when none had one yet).
  const std::string& FirstLineEnd() const { return firstEnding_; }
  // For a file noted whole (NoteWholeFile): decides now by its first line
  // with a byte above 7F (the first 1A ends the look). Undecided when
  // there is none.
  FileEncoding DecideAhead();
  // The size of a regular file as it is now; 0 for any other kind.
  std::uint64_t RegularSize() const;
  // Up to count bytes of the file, unbuffered (before any line is read);
  // fewer when it ends sooner.
  std::uint64_t ReadBytes(char* destination, std::uint64_t count);
  // For a file read whole by the caller instead of by lines: what the
  // reading found at its start (a BOM) and its text, which the look ahead
  // reads (only when it is asked for; the text must stay as long as the
  // reader is used), and later the decision and the first line end the
  // lines gave.
  void NoteWholeFile(bool bom, std::string_view text);
  void NoteDecision(FileEncoding found, std::string_view firstEnding);
  // errno of a failed read, 0 when none.
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  int Peek();  // next byte, or -1 at the end

  FileHandle fd_ = kNoFile;
  std::string path_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  int error_ = 0;
  bool markIsByte_ = false;  // TrailingRun: a 1A is an ordinary byte
  FileOffset left_ = -1;     // TrailingRun: bytes still to be read
  bool detect_ = false;
  bool started_ = false;  // the first bytes were read
  bool bom_ = false;
  FileEncoding detected_ = FileEncoding::Undecided;
  std::string firstEnding_;
  std::string_view wholeText_;  // read whole by the caller: what the look ahead reads
};

class LineWriter {
 public:
  LineWriter() = default;
  ~LineWriter() { Abandon(); }
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // The new contents of a file on disk, put in its place when committed
  // (see Replacement::Begin). 0 or the errno.
  int OpenReplacement(const std::string& diskPath, const std::string& tempName = {}, FileOffset appendAt = kNoAppend,
                      FileMode newMode = 0666);
  // Standard output; the text goes out as UTF-8 for the reader's terminal.
  int OpenStandardOutput();

  void SetLineEnd(std::string_view ending) { lineEnd_ = ending; }
  // Bytes that go out in front of the next bytes written, if any are.
  void PutBeforeNextText(std::string_view bytes) { beforeNext_ = bytes; }
  // Text lines written from now on are converted (until the next open);
  // Replaced() counts the characters that became "?".
  void ConvertLines(Encoding from, Encoding to) {
    from_ = from;
    to_ = to;
  }
  std::size_t Replaced() const { return replaced_; }
  void WriteLine(std::string_view text);
  // A line of a file copied as it is, never converted.
  void WriteRawLine(std::string_view text);
  void WriteBytes(std::string_view bytes);
  // Closes (new contents finished, see Replacement::Finish); 0 or the
  // first errno met since the open.
  int Close();
  // Closes without caring for errors; new contents are rolled back.
  void Abandon();
  bool IsOpen() const { return fd_ != kNoFile; }
  FileHandle Fd() const { return fd_; }
  // After Close: the new contents, ready for their commit.
  Replacement TakeReplacement() { return std::move(replacement_); }
  bool AppendsInPlace() const { return replacement_.AppendsInPlace(); }
  const std::string& Path() const { return path_; }

 private:
  // Into the buffer, after the bytes put before it (no flush).
  void Append(std::string_view bytes);
  void FlushBuffer();
  // Writing begins on the file (the replacement's, which closes it, or
  // standard output), with the line end and conversion of a fresh open.
  void Start(FileHandle file);

  FileHandle fd_ = kNoFile;
  bool utf8_ = false;
  Replacement replacement_;
  std::string path_;
  std::string buffer_;
  std::string lineEnd_ = "\r\n";
  std::string beforeNext_;
  Encoding from_ = Encoding::Cp437, to_ = Encoding::Cp437;
  std::size_t replaced_ = 0;
  int error_ = 0;
};

// Every byte of a file ("" when it cannot be read); what a read error
// leaves is what was read before it.
std::string FileBytes(const std::string& diskPath);

// The bytes of a file from `from` up to `to`, handed to `take` in pieces
// as they are read; 0, or the errno of the failed open or read (EIO when
// the file ends before `to`).
int ReadFileRange(const std::string& diskPath, FileOffset from, FileOffset to,
                  const std::function<void(std::string_view)>& take);

}  // namespace bausatz

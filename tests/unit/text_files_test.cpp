// Text files as the tool sees them: line ends, the end-of-file mark, long
// lines, appending (the system's error numbers and names matched without
// regard to case among names of several cases: text_files_posix_test.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Each line comes through a Str255, so a test that uses this helper sees at most 255 bytes of a
// line.
std::vector<std::string> ReadAll(const std::string& path) {
  LineReader r;
  EXPECT_EQ(r.OpenPath(DiskPath(path)), 0);
  std::vector<std::string> lines;
  Str255 line;
  while (r.ReadLine(line)) lines.push_back(line.str());
  EXPECT_TRUE(r.AtEnd());
  return lines;
}

// The bytes are written to the file unchanged, and lines holds what ReadLine must give without the
// line ends.
struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(FrameLineReader, EndsLinesAtCrCrLfOrLfAndTheFileAtTheFirstCtrlZ) {
  using V = std::vector<std::string>;
  // A line end closes a line and opens none: "a\r\n" is one line, not two. Text behind the last
  // end still counts as a line. In "a\n\rb" the LF ends "a" and the CR ends an empty line, since
  // only CR followed by LF is a pair. The lengths 8 and 6 in the last row keep the zero byte
  // within the strings.
  const ReadCase cases[] = {
      {"CR LF", "a\r\nb\r\n", V{"a", "b"}},
      {"LF", "a\nb\n", V{"a", "b"}},
      {"CR", "a\rb\r", V{"a", "b"}},
      {"mixed", "a\r\nb\nc\rd", V{"a", "b", "c", "d"}},
      {"LF CR is two ends", "a\n\rb", V{"a", "", "b"}},
      {"empty lines", "\r\n\r\n", V{"", ""}},
      {"no last end", "a\r\nb", V{"a", "b"}},
      {"empty file", "", V{}},
      {"Ctrl-Z ends",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       V{"a", "b"}},
      {"Ctrl-Z first",
       "\x1a"
       "a\r\n",
       V{}},
      {"Ctrl-Z after the end", "a\r\n\x1a", V{"a"}},
      {"only the first Ctrl-Z counts",
       "a\x1a\x1a"
       "b",
       V{"a"}},
      {"code page 437 bytes", std::string("\x84\x94\x81\xe1\0z\r\n", 8), V{std::string("\x84\x94\x81\xe1\0z", 6)}},
  };
  for (const ReadCase& c : cases) {
    TempDir dir;
    dir.Write("f", c.bytes);
    EXPECT_EQ(ReadAll(dir.File("f")), c.lines) << c.what;
  }
}

TEST(FrameLineReader, LongLineKeepsItsFirst255AndTheNextLineIsReadWhole) {
  TempDir dir;
  std::string longLine;
  // The running alphabet shows which part of the line was kept, as a run of one letter would not.
  for (int i = 0; i < 300; ++i) longLine += static_cast<char>('a' + i % 26);
  for (const char* end : {"\r\n", "\n", "\r"}) {
    dir.Write("f", longLine + end + "next" + end);
    EXPECT_EQ(ReadAll(dir.File("f")), (std::vector<std::string>{longLine.substr(0, 255), "next"})) << end[0];
  }
  // The limit from both sides: 255 bytes pass whole, and of 256 the last is dropped, here with no
  // line end behind it.
  dir.Write("f", std::string(255, 'x') + "\r\n" + std::string(256, 'y'));
  EXPECT_EQ(ReadAll(dir.File("f")), (std::vector<std::string>{std::string(255, 'x'), std::string(255, 'y')}));
}

TEST(FrameLineReader, ReadsLinesAcrossItsBufferBoundary) {
  TempDir dir;
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; bytes.size() < 200000; ++i) {
    // Every line begins with Z, so a CR that ends one line is never followed by an LF that would
    // join it. The changing number of dots moves the line ends to ever new places in the buffer.
    std::string line = "Zeile " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.');
    expected.push_back(line);
    bytes += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  dir.Write("f", bytes);
  EXPECT_EQ(ReadAll(dir.File("f")), expected);
}

TEST(FrameLineReader, CrLfSplitByTheBufferIsOneLineEnd) {
  // 655 lines of 100 bytes, then a line whose CR is byte 65535 and whose LF is byte 65536.
  std::string bytes;
  std::vector<std::string> expected(655, std::string(98, 'a'));
  // This loop has to run before the last two lines are added to expected, because their bytes are
  // built separately. It gives 655 * 100 = 65500 bytes, and the 35 letters b fill offsets 65500 to
  // 65534.
  for (const std::string& l : expected) bytes += l + "\r\n";
  bytes += std::string(35, 'b') + "\r\n" + "c\r\n";
  ASSERT_EQ(bytes[65535], '\r');
  expected.push_back(std::string(35, 'b'));
  expected.push_back("c");
  TempDir dir;
  dir.Write("f", bytes);
  EXPECT_EQ(ReadAll(dir.File("f")), expected);
}

// ReadRawLine fills a std::string, so all 300 bytes arrive where ReadLine would keep 255. An empty
// ending says that the file stopped without a line end.
TEST(FrameLineReader, RawLinesStayWholeAndTellTheirEnd) {
  TempDir dir;
  std::string longLine(300, 'l');
  dir.Write("f", longLine + "\r\n" + "b\n" + "c\r" + "d");
  LineReader r;
  ASSERT_EQ(r.OpenPath(DiskPath(dir.File("f"))), 0);
  std::string line, ending;
  std::vector<std::pair<std::string, std::string>> got;
  while (r.ReadRawLine(line, ending)) got.emplace_back(line, ending);
  EXPECT_EQ(
      got, (std::vector<std::pair<std::string, std::string>>{{longLine, "\r\n"}, {"b", "\n"}, {"c", "\r"}, {"d", ""}}));
}

// Raw lines where a line end or the end mark meets the edge of the read
// buffer (64 KiB), and the end mark as the first 1A hex or as the run of
// them at the end of a mail file.
TEST(FrameLineReader, RawLinesAcrossTheBufferEdgeAndAtTheEndMark) {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  // The letters take offsets 0 to 65534. In the first row CR is therefore at offset 65535 and LF
  // at 65536.
  const std::string edge(65535, 'a');  // its next byte is the first of the second buffer
  const struct {
    const char* what;
    std::string bytes;
    // With First the first 1A ends the file, and the text before it is a line with an empty
    // ending. With TrailingRun a 1A between other bytes belongs to its line, and only the run at
    // the very end is left out.
    EndMark mark;
    Lines lines;
  } cases[] = {
      {"CR LF across the edge", edge + "\r\nb", EndMark::First, {{edge, "\r\n"}, {"b", ""}}},
      {"CR before the edge, then a line", edge + "\rb\n", EndMark::First, {{edge, "\r"}, {"b", "\n"}}},
      {"a line across the edge", edge + "bc\n", EndMark::First, {{edge + "bc", "\n"}}},
      {"1A behind the edge", edge + "\x1A" + "b\n", EndMark::First, {{edge, ""}}},
      {"the first 1A ends the file",
       "a\r\nb\x1A"
       "c\r\n",
       EndMark::First,
       {{"a", "\r\n"}, {"b", ""}}},
      {"1A within a mail file",
       "a\x1A"
       "b\r\n\x1A\x1A",
       EndMark::TrailingRun,
       {{"a\x1A"
         "b",
         "\r\n"}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    dir.Write("f", c.bytes);
    LineReader r;
    ASSERT_EQ(r.OpenPath(DiskPath(dir.File("f")), c.mark), 0) << c.what;
    std::string line, ending;
    Lines got;
    while (r.ReadRawLine(line, ending)) got.emplace_back(line, ending);
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_TRUE(r.AtEnd()) << c.what;
  }
}

TEST(FrameLineReader, FirstLineEndIsTheFilesConvention) {
  TempDir dir;
  // Only the first end counts, whatever follows. A text without any line end, or an empty one,
  // gives CR LF.
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb\r\n", "\n"}, {"a\r\nb\n", "\r\n"}, {"a\rb", "\r"}, {"ohne", "\r\n"}, {"", "\r\n"}};
  for (const auto& [bytes, end] : cases) {
    dir.Write("f", bytes);
    // The start value -1 shows that success writes a 0 to error and does not just leave it alone.
    int error = -1;
    EXPECT_EQ(FirstLineEndOfPath(DiskPath(dir.File("f")), error), end) << bytes;
    EXPECT_EQ(error, 0);
  }
  int error = 0;
  // A file that cannot be opened still gives a usable line end, so the caller has to look at error
  // to tell the cases apart.
  EXPECT_EQ(FirstLineEndOfPath(DiskPath(dir.File("fehlt")), error), "\r\n");
  EXPECT_EQ(error, ENOENT);
}

TEST(FrameLineWriter, EndsEveryLineWithCrLfOrTheGivenEnd) {
  TempDir dir;
  LineWriter w;
  ASSERT_EQ(OpenWhole(w, dir.File("f")), 0);
  w.WriteLine("eins");
  w.WriteLine("");
  w.WriteLine("\x84\xe1");
  // The bytes are compared only after the close, when nothing can be waiting in the writer any
  // more.
  EXPECT_EQ(CloseWhole(w), 0);
  EXPECT_EQ(dir.Read("f"), "eins\r\n\r\n\x84\xe1\r\n");

  // The same writer can be opened again after CloseWhole. The shorter second text would leave old
  // bytes behind it if the open did not empty the file.
  ASSERT_EQ(OpenWhole(w, dir.File("f")), 0);
  w.SetLineEnd("\n");
  w.WriteLine("neu");
  EXPECT_EQ(CloseWhole(w), 0);
  EXPECT_EQ(dir.Read("f"), "neu\n") << "the file was emptied";
}

TEST(FrameDiskPath, DirectoryIsNoExistingFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("Ordner"));
  // The name differs in case on purpose: even where it is matched to the directory, the answer has
  // to be no.
  EXPECT_FALSE(IsExistingFile(dir.File("ORDNER")));
  EXPECT_FALSE(IsExistingFile(dir.File("fehlt")));
}

}  // namespace
}  // namespace bausatz::testing

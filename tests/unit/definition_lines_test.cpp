// The lines of a definition file as the reader sees them: every form of
// line end, the end-of-file mark, over-long lines and NUL bytes, checked
// in the stored lines and in the line numbers of the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/definition_read.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
  int lineCount;  // LineNo after the reading
};

// A CR takes a directly following LF with it; in any other order each of the two ends a line of
// its own. Text before a Ctrl-Z still counts as a line, but a mark at the start of a line adds
// none: "eins", CR LF, Ctrl-Z stays at 3. A line beyond 65,535 bytes loses its rest, yet that rest
// is still searched for the line end and for Ctrl-Z.
TEST(DefinitionLines, LinesEndAtCrCrLfOrLfAndTheFileAtTheFirstCtrlZ) {
  using V = std::vector<std::string>;
  const std::string x255(255, 'x');
  const std::string xMax(65535, 'x');  // the most a line keeps
  // The literal with "ab" is closed behind its Ctrl-Z because c and d would be read as further hex
  // digits. The row with NUL bytes needs its length, as a plain literal would end at the first
  // NUL: 7 + 4 + 5 + 1 = 17 stops right after the second NUL, so that last line has no line end.
  const LineCase cases[] = {
      {"CR LF", "a.txt\r\n_!\r\neins\r\nzwei\r\n", V{"eins", "zwei"}, 4},
      {"LF alone", "a.txt\n_!\neins\nzwei\n", V{"eins", "zwei"}, 4},
      {"CR alone", "a.txt\r_!\reins\rzwei\r", V{"eins", "zwei"}, 4},
      {"mixed, last line without an end", "a.txt\n_!\reins\r\nzwei", V{"eins", "zwei"}, 4},
      {"LF CR is two line ends", "a.txt\r\n_!\r\neins\n\rzwei\r\n", V{"eins", "", "zwei"}, 5},
      {"CR CR LF is two line ends", "a.txt\r\n_!\r\neins\r\r\nzwei\r\n", V{"eins", "", "zwei"}, 5},
      {"blank lines at the end", "a.txt\r\n_!\r\neins\r\n\r\n\n", V{"eins", "", ""}, 5},
      {"Ctrl-Z inside a line",
       "a.txt\r\n_!\r\nab\x1A"
       "cd\r\nmehr\r\n",
       V{"ab"}, 3},
      {"Ctrl-Z at the start of a line", "a.txt\r\n_!\r\neins\r\n\x1Azwei\r\n", V{"eins"}, 3},
      {"Ctrl-Z right after a CR", "a.txt\r\n_!\r\neins\r\x1A\nzwei\r\n", V{"eins"}, 3},
      {"NUL bytes are characters", std::string("a.txt\r\n_!\r\na\0b\r\n\0\r\n", 17),
       V{std::string("a\0b", 3), std::string(1, '\0')}, 4},
      {"blanks at the end are kept", "a.txt\r\n_!\r\neins  \r\n", V{"eins  "}, 3},
      {"255 characters", "a.txt\r\n_!\r\n" + x255 + "\r\nnext\r\n", V{x255, "next"}, 4},
      // Longer lines are kept whole up to 65,535 bytes.
      {"300 characters, CR LF", "a.txt\r\n_!\r\n" + x255 + std::string(45, 'y') + "\r\nnext\r\n",
       V{x255 + std::string(45, 'y'), "next"}, 4},
      {"300 characters, LF", "a.txt\n_!\n" + x255 + std::string(45, 'y') + "\nnext\n",
       V{x255 + std::string(45, 'y'), "next"}, 4},
      {"65,535 bytes", "a.txt\r\n_!\r\n" + xMax + "\r\nnext\r\n", V{xMax, "next"}, 4},
      {"65,536 bytes, then CR alone", "a.txt\r_!\r" + xMax + "y\rnext\r", V{xMax, "next"}, 4},
      {"Ctrl-Z in the cut-off part", "a.txt\r\n_!\r\n" + xMax + "yy\x1Ayy\r\nnext\r\n", V{xMax}, 3},
  };
  for (const LineCase& c : cases) {
    DefinitionRead r(c.bytes);
    EXPECT_FALSE(Stopped(r.run)) << c.what;
    EXPECT_EQ(r.Lines(), c.lines) << c.what;
    EXPECT_EQ(LineNumber(r.run), c.lineCount) << c.what;
  }
}

TEST(DefinitionLines, AHeaderLineOf300CharactersIsReadWhole) {
  // Name, abbreviation and a description whose tokens are kept whole; the
  // last one begins before character 255 and ends behind it.
  std::string line = "a.txt a " + std::string(200, 'd') + " " + std::string(91, 'e');
  // The line has 8 + 200 + 1 + 91 = 300 characters. The second header line shows that nothing of
  // the first spills over into a line of its own, since exactly two files must come out.
  DefinitionRead r(line + "\nb.txt b\n");
  ASSERT_EQ(OutputFileCount(r.run), 2);
  EXPECT_EQ(View(FirstOutputFile(r.run)->description), std::string(200, 'D') + " " + std::string(91, 'E'));
}

TEST(DefinitionLines, ADescriptionKeepsTheWholeLine) {
  std::string words;
  // 6000 words of six bytes each make 36,000 bytes, well below the limit of a line.
  for (int i = 0; i < 6000; ++i) words += " wort" + std::to_string(i % 10);
  DefinitionRead r("a.txt a" + words + "  \"zwei  worte\"\n_!\nText\n");
  ASSERT_NE(FirstOutputFile(r.run), nullptr);
  // The words are joined with one blank each and put in capitals. The quoted part loses its quotes
  // but keeps the two blanks inside it.
  std::string expected;
  for (int i = 0; i < 6000; ++i) expected += (i == 0 ? "WORT" : " WORT") + std::to_string(i % 10);
  EXPECT_EQ(View(FirstOutputFile(r.run)->description), expected + " ZWEI  WORTE");
  EXPECT_EQ(r.Messages(), "");
}

TEST(DefinitionLines, ALongPathInTheHeaderNamesTheFileWholeAndKeepsItsAbbreviation) {
  std::string dirs;
  for (int i = 0; i < 20; ++i) dirs += "verzeichnis" + std::to_string(i) + "/";
  const std::string name = dirs + "brief.txt";
  // Ten directories of 13 bytes, ten of 14 and the file name of 9 make 279 bytes. The check keeps
  // the test meaningful if the loop above is changed.
  ASSERT_GT(name.size(), 255u);
  DefinitionRead r(name + " b Brief\n_! b\nText\n");
  ASSERT_NE(FirstOutputFile(r.run), nullptr);
  // The typed name keeps its case, while the abbreviation is stored in capitals.
  EXPECT_EQ(View(FirstOutputFile(r.run)->typedName), name);
  EXPECT_EQ(View(FirstOutputFile(r.run)->abbreviation), "B");
  EXPECT_EQ(r.Messages(), "");
}

// Takes the number of the first cut line and how many more were cut. With 0 the second part is
// left out, so a single cut line gives no count.
std::string CutReport(int line, int more) {
  std::string report = StoredTail(texts::kLineCutStart, texts::kLineCutStartKey) + std::to_string(line) +
                       StoredTail(texts::kLineCutEnd, texts::kLineCutEndKey);
  if (more > 0) report += StoredTail(texts::kGluedMarkerMore, texts::kGluedMarkerMoreKey) + std::to_string(more);
  return report;
}

// The rows of the screen joined again (a row's blanks at its end are lost:
// compared without blanks).
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\n' && c != ' ') out += c;
  return out;
}

TEST(DefinitionLines, ACutLineIsSaidOnceWithItsNumberAndACount) {
  const std::string xMax(65535, 'x');
  const struct {
    const char* what;
    std::string sections;  // after "a.txt a", "_!"
    std::string report;    // empty: none
  } cases[] = {
      {"none cut", xMax + "\n", ""},
      {"one", "eins\n" + xMax + "yz\n", CutReport(4, 0)},
      {"three", xMax + "y\nzwei\n" + xMax + "y\n" + xMax + "y\n", CutReport(3, 2)},
      {"placeholders in a line of 300 characters", "%WTG " + std::string(300, 'p') + "\n", ""},
      {"placeholders that push the line beyond 65,535 bytes", "zwei\n%WTG " + std::string(65530, 'p') + "\n",
       CutReport(4, 0)},
      {"a line cut twice counts once", "%WTG " + std::string(65540, 'p') + "\n" + xMax + "y\n", CutReport(3, 1)},
  };
  for (const auto& c : cases) {
    DefinitionRead r("a.txt a\n_!\n" + c.sections);
    // A cut line is reported but does not end the run.
    EXPECT_FALSE(Stopped(r.run)) << c.what;
    EXPECT_EQ(Squeezed(r.Messages()), Squeezed(c.report)) << c.what;
  }
}

// Expanded lines are stored whole up to 65,535 bytes; a line beyond a
// text chunk's size has a chunk of its own, and the lines around it keep
// theirs.
TEST(DefinitionLines, ExpandedLinesAreStoredWhole) {
  const std::string p300(300, 'p'), p40k(40000, 'p');
  DefinitionRead r("a.txt a\n_!\n%WTG " + p300 + "\n%TAG " + p40k + "\n%WTG kurz\n[%WTG]\n");
  // These values hold as long as the test run's date is a Tuesday and the 7th. The last line shows
  // that a placeholder is also found between brackets.
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"Dienstag " + p300, "07 " + p40k, "Dienstag kurz", "[Dienstag]"}));
  EXPECT_EQ(r.Messages(), "");
}

TEST(DefinitionLines, ANulByteInAHeaderLineStaysInTheNameWhichIsThenRefused) {
  // The length 13 covers 7 bytes of name, CR LF and the 4 bytes of the section line; without it
  // the string would end at the NUL.
  DefinitionRead r(std::string("a\0b.txt\r\n_!\r\n", 13));
  EXPECT_EQ(FirstOutputFile(r.run), nullptr);
  // The report shows the NUL as "?" and the name in capitals.
  EXPECT_EQ(r.Messages(), "Fehler in Zeile 1 der Definitionsdatei:\nDateiname \"A?B.TXT\" enthält ein Steuerzeichen!");
}

struct LineNumberCase {
  const char* what;
  std::string bytes;  // the repeated name on the line given
  int lineNo;
};

TEST(DefinitionLines, ReportsCountLinesAsTheReaderEndsThem) {
  const LineNumberCase cases[] = {
      {"CR LF", "a.txt\r\n\r\na.txt\r\n", 3},
      {"LF", "a.txt\n\na.txt\n", 3},
      {"CR", "a.txt\r\ra.txt\r", 3},
      {"LF CR", "a.txt\n\ra.txt", 3},
      {"long line", "a.txt\r\n" + std::string(400, ' ') + "\r\na.txt\r\n", 3},
  };
  for (const LineNumberCase& c : cases) {
    DefinitionRead r(c.bytes);
    // Drops the first row of the screen, which is not part of the report.
    EXPECT_EQ(r.console.ScreenUtf8().substr(r.console.ScreenUtf8().find('\n') + 1),
              "Fehler in Zeile " + std::to_string(c.lineNo) +
                  " der Definitionsdatei:\nMehrfach vorkommender Dateiname \"A.TXT\" muß Abkürzung haben!")
        << c.what;
  }
}

TEST(DefinitionLines, AWholeRunOnAFileWithLfLineEndsWritesCrLfLines) {
  TestRun t;
  // The empty line between the two words has to come out as a line too, with CR LF like the
  // others.
  t.dir.Write("brief.dat", "brief.txt\n_!\nHallo\n\nWelt\n");
  t.Start({t.dir.File("brief.dat"), "/K"});
  EXPECT_EQ(t.exitCode, 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("brief.txt"), "Hallo\r\n\r\nWelt\r\n");
}

}  // namespace
}  // namespace bausatz::testing

// Long lines of the mail file's header and of the macro file: kept whole
// up to 65,535 bytes, cut beyond that and said once per file, with the
// first line's number, the file's name and a count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

constexpr char kMacroFile[] = "bausatz.MAK";
constexpr char kDefinitions[] = "brief.txt b Brief\r\n_! b\r\nBrief an %NAME\r\n";

// The report of cut lines for a file, "" for none.
std::string CutReport(int line, const std::string& file, int more = 0) {
  std::string report = StoredTail(texts::kLineCutStart, texts::kLineCutStartKey) + std::to_string(line) + file +
                       StoredTail(texts::kLineCutEnd, texts::kLineCutEndKey);
  if (more > 0) report += StoredTail(texts::kGluedMarkerMore, texts::kGluedMarkerMoreKey) + std::to_string(more);
  return report;
}

// Text without the rows' line breaks and blanks (a row loses its blanks
// at the end).
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\n' && c != ' ') out += c;
  return out;
}

bool Shows(const TestRun& t, const std::string& text) {
  return Squeezed(t.Screen()).find(Squeezed(text)) != std::string::npos;
}

// The first macro's value as stored.
std::string FirstValue(const TestRun& t) {
  const TextLine* l = FirstMacro(t.run);
  if (l == nullptr) return "<none>";
  std::string_view text = View(l->text);
  return std::string(
      text.substr(std::min(text.size(), static_cast<std::size_t>(static_cast<unsigned char>(text[0])) + 2)));
}

TEST(LongHeaderLines, MacroDefinitionsAreKeptWholeUpToTheirBytes) {
  const std::string v1000 = std::string(999, 'w') + "!";
  const std::string longestName(254, 'N');  // with its "%": 255 bytes, what the length byte holds
  struct Case {
    const char* what;
    std::string macroLines;  // behind the keyword line
    std::string value;       // of the first macro
    std::string report;      // shown; empty: none
  };
  const std::vector<Case> cases = {
      {"a value of 1,000 characters", "%NAME=" + v1000 + "\r\n", v1000, ""},
      {"blanks in front of the \"=\"", "%NAME" + std::string(60000, ' ') + "=wert\r\n", "wert", ""},
      {"beyond 65,535 bytes", "%NAME=" + std::string(70000, 'x') + "\r\n", std::string(65528, 'x'),
       CutReport(2, " der Makrodatei")},
      {"65,535 bytes lose one to the name's length in front", "%NAME=" + std::string(65529, 'x') + "\r\n",
       std::string(65528, 'x'), CutReport(2, " der Makrodatei")},
      {"two cut lines, one report",
       "\r\n%NAME=" + std::string(70000, 'x') + "\r\n%B=" + std::string(70000, 'y') + "\r\n", std::string(65528, 'x'),
       CutReport(3, " der Makrodatei", 1)},
      {"the longest name", "%" + longestName + "=lang\r\n%NAME=kurz\r\n", "lang", ""},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write(kMacroFile, "BAUSATZ b\r\n" + c.macroLines);
    t.dir.Write("texte.dat", kDefinitions);
    t.dir.Write("mail.txt", "");
    EXPECT_EQ(t.Start({"/K", "/Z:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 0) << c.what;
    EXPECT_EQ(FirstValue(t), c.value) << c.what;
    if (c.report.empty())
      EXPECT_FALSE(Shows(t, StoredTail(texts::kLineCutEnd, texts::kLineCutEndKey))) << c.what << "\n" << t.Screen();
    else
      EXPECT_TRUE(Shows(t, c.report)) << c.what << "\n" << t.Screen();
  }
}

TEST(LongHeaderLines, ANameTooLongForItsLengthByteIsNoDefinition) {
  TestRun t;
  t.dir.Write(kMacroFile, "BAUSATZ b\r\n%" + std::string(255, 'N') + "=wert\r\n");
  t.dir.Write("texte.dat", kDefinitions);
  t.dir.Write("mail.txt", "");
  EXPECT_EQ(t.Start({"/K", "/Z:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 1);
  EXPECT_TRUE(Shows(t, "Fehler in Zeile 2 der Makrodatei:\nKeine Makrodefinition!")) << t.Screen();
  EXPECT_EQ(FirstMacro(t.run), nullptr);
}

TEST(LongHeaderLines, TheMailHeaderGoesToTheMacroFileWholeUpToItsBytes) {
  const std::string v1000 = std::string(999, 'w') + "!";
  const std::string body(70000, 'b');  // body lines are copied whole, however long
  struct Case {
    const char* what;
    std::string header;     // behind the keyword line
    std::string macroFile;  // afterwards, behind the keyword line
    std::string report;     // shown; empty: none
  };
  std::string twoByte;  // "ü" in UTF-8, 40,000 times
  for (int i = 0; i < 40000; ++i) twoByte += "\xC3\xBC";
  const std::vector<Case> cases = {
      {"a definition of 1,000 characters", "%NAME=" + v1000 + "\r\n", "%NAME=" + v1000 + "\r\n", ""},
      {"beyond 65,535 bytes", "%NAME=" + std::string(70000, 'x') + "\r\n", "%NAME=" + std::string(65529, 'x') + "\r\n",
       CutReport(2, " der Mail-Datei")},
      {"blanks around are taken off first", "   %NAME=" + std::string(65529, 'x') + "   \r\n",
       "%NAME=" + std::string(65529, 'x') + "\r\n", ""},
      {"two cut lines, one report",
       "%A=" + std::string(70000, 'x') + "\r\n%B=1\r\n%C=" + std::string(70000, 'x') + "\r\n",
       "%A=" + std::string(65532, 'x') + "\r\n%B=1\r\n%C=" + std::string(65532, 'x') + "\r\n",
       CutReport(2, " der Mail-Datei", 1)},
      {"UTF-8 is cut before a character", "%NAME=" + twoByte + "\r\n", "%NAME=" + twoByte.substr(0, 65534 - 6) + "\r\n",
       CutReport(2, " der Mail-Datei")},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("mail.txt", "BAUSATZ b\r\n" + c.header + "\r\n" + body + "\r\nEnde\r\n");
    t.dir.Write("texte.dat", kDefinitions);
    EXPECT_EQ(t.Start({"/K", "/X:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 0) << c.what;
    EXPECT_EQ(t.dir.Read(kMacroFile), "BAUSATZ b\r\n" + c.macroFile) << c.what;
    EXPECT_EQ(t.dir.Read("mail.txt"), body + "\r\nEnde\r\n") << c.what;
    if (c.report.empty())
      EXPECT_FALSE(Shows(t, StoredTail(texts::kLineCutEnd, texts::kLineCutEndKey))) << c.what << "\n" << t.Screen();
    else
      EXPECT_TRUE(Shows(t, c.report)) << c.what << "\n" << t.Screen();
  }
}

// A CP437 macro file in a UTF-8 run: a definition that its conversion
// makes longer than a line keeps is cut, before a character, and said.
TEST(LongHeaderLines, ADefinitionTheConversionMakesTooLongIsCutAndSaid) {
  TestRun t;
  t.dir.Write(kMacroFile, "BAUSATZ b\r\n%NAME=" + std::string(40000, '\x81') + "\r\n");  // ü in CP437
  t.dir.Write("texte.dat",
              "brief.txt b Gr\xC3\xBC\xC3\x9F"
              "e\r\n_! b\r\n%NAME\r\n");
  t.dir.Write("mail.txt", "");
  EXPECT_EQ(t.Start({"/K", "/Z:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 0) << t.Screen();
  EXPECT_EQ(RunEncoding(t.run), Encoding::Utf8);
  std::string umlauts;
  for (int i = 0; i < 32764; ++i) umlauts += "\xC3\xBC";  // what fits behind the length byte and "%NAME="
  EXPECT_EQ(FirstValue(t), umlauts);
  EXPECT_TRUE(Shows(t, CutReport(2, " der Makrodatei"))) << t.Screen();
  EXPECT_EQ(t.dir.Read("mail.txt"), umlauts + "\r\n");  // the definition file's line end
}

// Mode Y: a long definition of the mail file's header reaches the text.
TEST(LongHeaderLines, ALongMailMacroReachesTheText) {
  const std::string value = std::string(1500, 'v') + " Ende";
  TestRun t;
  t.dir.Write("mail.txt", "BAUSATZ b\r\n%NAME=" + value + "\r\n\r\nAlt\r\n");
  t.dir.Write("texte.dat", kDefinitions);
  EXPECT_EQ(t.Start({"/K", "/Y:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n\r\nBrief an " + value + "\r\n");
}

}  // namespace
}  // namespace bausatz::testing

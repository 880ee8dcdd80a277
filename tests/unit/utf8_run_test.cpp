// Whole runs of a UTF-8 definition file on the in-memory screen: output
// in UTF-8 with the definition file's line end and BOM, columns by
// display width, the screen cut, search by case folding, own text,
// month and weekday names, word selection, and the decision on the
// run's encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/files.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

// Runs the definition file's bytes with /K and the keys typed on a UTF-8
// terminal.
int RunUtf8(TestRun& t, const std::string& bytes, const std::string& keys = "", std::vector<std::string> args = {}) {
  t.dir.Write("test.dat", bytes);
  t.console.PushUtf8Keys(keys);
  args.insert(args.begin(), {t.dir.File("test.dat"), "/K"});
  return t.Start(args);
}

TEST(Utf8Run, OutputTakesTheDefinitionFilesEncodingLineEndAndBom) {
  struct Case {
    const char* what;
    std::string definition;
    std::string output;
  };
  const Case cases[] = {
      {"LF", "a.txt\n_!\nGrüße\nzwei\n", "Grüße\nzwei\n"},
      {"CR LF", "a.txt\r\n_!\r\nGrüße\r\n", "Grüße\r\n"},
      {"CR", "a.txt\r_!\rGrüße\r", "Grüße\r"},
      {"BOM",
       "\xEF\xBB\xBF"
       "a.txt\n_!\nGrüße\n",
       "\xEF\xBB\xBF"
       "Grüße\n"},
      {"BOM and pure ASCII",
       "\xEF\xBB\xBF"
       "a.txt\n_!\nHallo\n",
       "\xEF\xBB\xBF"
       "Hallo\n"},
      {"pure ASCII is CP437 as before", "a.txt\n_!\nHallo\n", "Hallo\r\n"},
  };
  for (const Case& c : cases) {
    TestRun t;
    EXPECT_EQ(RunUtf8(t, c.definition), 0) << c.what;
    EXPECT_EQ(t.dir.Read("a.txt"), c.output) << c.what;
  }
}

TEST(Utf8Run, OptionUMakesAPureAsciiDefinitionFileUtf8) {
  TestRun t;
  const std::string def = Lines({"a.txt", "_! #", "Hallo"});
  EXPECT_EQ(RunUtf8(t, def, "D5 €\r\r", {"/U"}), 0);
  EXPECT_EQ(t.dir.Read("a.txt"), "5 €\n");
  TestRun cp;
  EXPECT_EQ(RunUtf8(cp, def, "D5 €\r\r"), 0);
  EXPECT_EQ(cp.dir.Read("a.txt"), "5 \r\n") << "CP437 has no euro sign: the key gives nothing";
}

TEST(Utf8Run, ColumnsLineUpByDisplayWidth) {
  // Umlauts, a wide character (日, two columns) and a combining mark (e and
  // U+0301, one column) line up: each first column is 6 columns wide.
  const std::string def = Lines({"a.txt", "_! +0", "Müller", "日本語", "e\xCC\x81t\xC3\xA9", "_! +", "|x", "|y", "|z",
                                 "_!", "--", "_! +0", "日日", "_! +3", "Q"});
  TestRun t;
  EXPECT_EQ(RunUtf8(t, def), 0);
  EXPECT_EQ(t.dir.Read("a.txt"), Lines({"Müller|x", "日本語|y", "e\xCC\x81t\xC3\xA9   |z", "--",
                                        // column 3 would split the second 日: a blank instead
                                        "日 Q"}));
}

TEST(Utf8Run, ScreenCutAtTheRightCharacter) {
  // 78 umlauts and then "xyz": the screen shows 79 characters and "»".
  const std::string line = [] {
    std::string s;
    for (int i = 0; i < 78; ++i) s += "ä";
    return s + "xyz";
  }();
  // A wide character that would reach past column 79 leaves a blank.
  const std::string wideLine = "a" + line.substr(0, 77 * 2) + "日xyz";
  TestRun t;
  EXPECT_EQ(RunUtf8(t, Lines({"a.txt", "_! #", line, wideLine}), "J"), 0);
  const std::string& screen = t.Transcript();
  EXPECT_NE(screen.find(line.substr(0, line.size() - 2) + "»"), std::string::npos) << screen;  // up to the "x"
  EXPECT_NE(screen.find("a" + line.substr(0, 77 * 2) + " »"), std::string::npos) << screen;
  EXPECT_EQ(t.dir.Read("a.txt"), Lines({line, wideLine}));
}

TEST(Utf8Run, SearchFoldsCase) {
  const std::string def = Lines({"a.txt", "_? #", "Hallo", "_? #", "Liebe GRÜSSE", "_? #", "Tschüs"});
  TestRun t;
  EXPECT_EQ(RunUtf8(t, def, "Sgrüße\r\r"), 0);
  EXPECT_EQ(t.dir.Read("a.txt"), "Liebe GRÜSSE\n");
}

TEST(Utf8Run, SearchFindsByFullCaseFolding) {
  // The alternatives: ASCII only, umlauts, ß, and ASCII with umlauts; the
  // search from the first one, so that the block it finds is the output.
  const std::string def = Lines({"a.txt", "_? #", "Erste Zeile", "_? #", "plain ASCII text", "_? #",
                                 "LIEBE GRÜSSE AUS MÜNCHEN", "_? #", "Straße", "_? #", "Gewöhnlicher Text mit Umlaut"});
  struct Case {
    const char* what;
    const char* key;
    const char* output;
  };
  const Case cases[] = {
      {"ASCII key on an ASCII line", "ASCII TEXT", "plain ASCII text\n"},
      {"umlauts in the other case", "grüsse aus münchen", "LIEBE GRÜSSE AUS MÜNCHEN\n"},
      {"ß finds SS", "grüße", "LIEBE GRÜSSE AUS MÜNCHEN\n"},
      {"SS finds ß", "STRASSE", "Straße\n"},
      {"a line with both", "HNLICHER TEXT", "Gewöhnlicher Text mit Umlaut\n"},
      {"a key above 7F that only a line with it holds", "ÖHN", "Gewöhnlicher Text mit Umlaut\n"},
      {"a key above 7F no ASCII line holds", "plain ÄSCII", "Erste Zeile\n"},
  };
  for (const Case& c : cases) {
    TestRun t;
    EXPECT_EQ(RunUtf8(t, def, std::string("S") + c.key + "\r\r"), 0) << c.what;
    EXPECT_EQ(t.dir.Read("a.txt"), c.output) << c.what;
  }
}

// Everything written, with the row breaks taken out.
std::string Flat(const TestRun& t) {
  std::string s = t.Transcript();
  std::erase(s, '\n');
  return s;
}

// Each name beside one that has the same CP437 form ("?" for the
// character without a cell; "©" sorts before "€").
TEST(Utf8Run, NamesCp437CannotHoldReachTheDiskAsGiven) {
  TestRun t;
  t.dir.Write("grüße-€.dat", "brief.txt b\n_! b\nGrüße aus €-Land\n");
  t.dir.Write("grüße-©.dat", "falsch.txt b\n_! b\nfalsch\n");
  t.dir.Write("post-€.txt", "BAUSATZ brief\n> 5 € – danke\n");
  t.dir.Write("post-©.txt", "BAUSATZ brief\n> anders\n");
  EXPECT_EQ(t.Start({t.dir.File("grüße-€.dat"), "/K", "/Y:" + t.dir.File("post-€.txt")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("post-€.txt"), "> 5 € – danke\n\nGrüße aus €-Land\n");
  EXPECT_EQ(t.dir.Read("post-©.txt"), "BAUSATZ brief\n> anders\n");
  EXPECT_FALSE(std::filesystem::exists(t.dir.File("falsch.txt")));
  // The screen lines before the run's encoding is known show the name on
  // disk in CP437 ("?" for €); the run's messages then show it whole.
  EXPECT_NE(t.Screen().find("Definitionsdatei: " + t.dir.File("grüße-?.dat")), std::string::npos) << t.Screen();
  EXPECT_NE(t.Screen().find("Mail-Datei: " + t.dir.File("post-?.txt")), std::string::npos) << t.Screen();
  EXPECT_EQ(FileNames(t.run).input, t.dir.File("grüße-€.dat"));
  EXPECT_EQ(ShownMailName(t.run), t.dir.File("post-€.txt"));
}

// The mail file given by a name CP437 cannot hold is the one protected
// from being written as an output file, not its neighbour of the same
// CP437 form.
TEST(Utf8Run, TheMailFileOfANameCp437CannotHoldIsTheOneProtected) {
  for (const char* output : {"post-€.txt", "post-©.txt"}) {
    TestRun t;
    t.dir.Write("brief.dat", std::string(output) + " p\n_! p\nGrüße\n");
    t.dir.Write("post-€.txt", "Hallo\n");
    t.dir.Write("post-©.txt", "Nachbar\n");
    t.dir.Write("bausatz.MAK", "BAUSATZ A\n");
    const bool theMailFile = std::string(output) == "post-€.txt";
    EXPECT_EQ(t.Start({t.dir.File("brief.dat"), "/K", "/Z:" + t.dir.File("post-€.txt")}), theMailFile ? 1 : 0)
        << output << "\n"
        << t.Screen();
    EXPECT_EQ(t.Screen().find(" ist die Mail-Datei!") != std::string::npos, theMailFile) << output << "\n"
                                                                                         << t.Screen();
    EXPECT_EQ(t.dir.Read("post-€.txt").substr(0, 6), "Hallo\n") << output;
    if (theMailFile) {
      EXPECT_EQ(t.dir.Read("post-©.txt"), "Nachbar\n");
    }
  }
}

TEST(Utf8Run, ACp437RunReachesANameCp437CannotHoldAsGiven) {
  TestRun t;
  t.dir.Write("brief-€.dat", "a.txt\n_!\nHallo\n");
  t.dir.Write("brief-©.dat", "a.txt\n_!\nfalsch\n");
  EXPECT_EQ(t.Start({t.dir.File("brief-€.dat"), "/K"}), 0) << t.Screen();
  EXPECT_EQ(RunEncoding(t.run), Encoding::Cp437);
  EXPECT_EQ(t.dir.Read("a.txt"), "Hallo\r\n");
  // The name on disk, shown in CP437: "?" for €.
  EXPECT_EQ(FileNames(t.run).input, t.dir.File("brief-€.dat"));
  EXPECT_NE(t.Screen().find("Definitionsdatei: " + t.dir.File("brief-?.dat")), std::string::npos) << t.Screen();
  // A name that is not there: the same.
  TestRun missing;
  EXPECT_EQ(missing.Start({missing.dir.File("fehlt-€.dat"), "/K"}), 1);
  EXPECT_NE(Flat(missing).find("Definitionsdatei \"" + missing.dir.File("fehlt-?.dat") + "\" nicht gefunden!"),
            std::string::npos)
      << Flat(missing);
}

TEST(Utf8Run, OwnTextKeepsWhatWasTyped) {
  TestRun t;
  EXPECT_EQ(RunUtf8(t, Lines({"a.txt", "_! #", "Grüße"}), "D5 € – „danke“ 日本\r\r"), 0);
  EXPECT_EQ(t.dir.Read("a.txt"), "5 € – „danke“ 日本\n");
  EXPECT_NE(t.Transcript().find("5 € – „danke“ 日本"), std::string::npos) << t.Transcript();
}

TEST(Utf8Run, TypedC1ControlsAreNoText) {
  TestRun t;
  EXPECT_EQ(RunUtf8(t, Lines({"a.txt", "_! #", "Grüße"}),
                    "Da\xC2\x9B"
                    "b\xC2\x85\r\r"),
            0);
  EXPECT_EQ(t.dir.Read("a.txt"), "ab\n");
}

TEST(Utf8Run, MonthAndWeekdayNamesInUtf8) {
  // The test clock stands on Tuesday, 7 March 1995.
  TestRun t;
  EXPECT_EQ(RunUtf8(t, Lines({"a.txt", "_!", "Grüße, %WTG, %TAG. %MON %JAH", "%MON3 %WTG2"})), 0);
  EXPECT_EQ(t.dir.Read("a.txt"), Lines({"Grüße, Dienstag, 07. März 1995", "Mär Di"}));
}

TEST(Utf8Run, AnAsciiStartDecidesByLookingAhead) {
  // The first umlaut comes long after a line that needs the encoding.
  std::string def = "a.txt\n_!\n%MON\n";
  for (int i = 0; i < 5000; ++i) def += "Zeile " + std::to_string(i) + " ohne Umlaute\n";
  def += "Grüße\n";
  TestRun t;
  EXPECT_EQ(RunUtf8(t, def), 0);
  std::string out = t.dir.Read("a.txt");
  EXPECT_EQ(out.substr(0, 6), "März\n");
  EXPECT_EQ(out.substr(out.size() - 8), "Grüße\n");
}

TEST(Utf8Run, LongLinesAreKeptWholeAndCutWithoutSplittingACharacter) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += "ä";
  TestRun t;
  EXPECT_EQ(RunUtf8(t, Lines({"a.txt", "_!", line})), 0);
  EXPECT_EQ(t.dir.Read("a.txt"), line + "\n");
  // Beyond 65,535 bytes a line is cut before the character that would not fit.
  std::string longer(65534, 'x');
  TestRun cut;
  EXPECT_EQ(RunUtf8(cut, Lines({"a.txt", "_!", "Grüße", longer + "äb"})), 0);
  EXPECT_EQ(cut.dir.Read("a.txt"), "Grüße\n" + longer + "\n");
}

TEST(Utf8Run, InvalidBytesPassThroughAndShowAsReplacementGlyphs) {
  TestRun t;
  EXPECT_EQ(RunUtf8(t,
                    Lines({"a.txt", "_! #", "Grüße",
                           "a\xFF"
                           "b\xC2\x9B"
                           "c"}),
                    "J"),
            0);
  EXPECT_EQ(t.dir.Read("a.txt"), Lines({"Grüße",
                                        "a\xFF"
                                        "b\xC2\x9B"
                                        "c"}));
  EXPECT_NE(t.Transcript().find("a\xEF\xBF\xBD"
                                "b\xEF\xBF\xBD"
                                "c"),
            std::string::npos)
      << t.Transcript();
}

TEST(Utf8Run, MessagesShowTheirUmlautsInUtf8) {
  TestRun t;
  EXPECT_EQ(RunUtf8(t, Lines({"grüße.txt", "_! x", "Grüße"})), 1);
  EXPECT_NE(t.Screen().find("Dateiname/Abkürzung \"X\" kommt im Dateikopf nicht vor!"), std::string::npos)
      << t.Screen();
}

TEST(Utf8Run, OutputNamesKeepTheirCharacters) {
  TestRun t;
  EXPECT_EQ(RunUtf8(t, Lines({"grüße€.txt g", "_! g", "Grüße"})), 0);
  EXPECT_EQ(t.dir.Read("grüße€.txt"), "Grüße\n");
  EXPECT_NE(t.Transcript().find("Datei \"GRüßE€.TXT\""), std::string::npos) << t.Transcript();
}

// A file whose name has the same CP437 form ("?" for € and ©) is another
// file; one that differs only in the letters a to z and ä ö ü is the same
// for the look-up of a path, while an output file's own name is taken as
// spelled.
#ifdef _WIN32
// NTFS finds names in any letters: an output name that differs from a file
// on disk only in letter case is that file, replaced under its entry's name.
TEST(Utf8Run, AnOutputNameInOtherLettersIsTheFileOnDiskAndKeepsItsName) {
  TestRun t;
  t.dir.Write("GRÜSSE€.TXT", "alt\n");
  EXPECT_EQ(RunUtf8(t, Lines({"Grüsse€.txt 2", "_! 2", "neu"})), 0) << t.Screen();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(t.dir.path()))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"GRÜSSE€.TXT", "test.dat"}));
  EXPECT_EQ(t.dir.Read("GRÜSSE€.TXT"), "neu\n");
}
#else
TEST(Utf8Run, AnOutputNameIsNotTakenForOneWithAnotherCharacterCp437Lacks) {
  TestRun t;
  t.dir.Write("grüße©.txt", "alt\n");
  t.dir.Write("GRÜSSE€.TXT", "alt\n");
  EXPECT_EQ(RunUtf8(t, Lines({"grüße€.txt 1", "Grüsse€.txt 2", "_! 1", "neu", "_! 2", "auch neu"})), 0);
  EXPECT_EQ(t.dir.Read("grüße©.txt"), "alt\n");
  EXPECT_EQ(t.dir.Read("grüße€.txt"), "neu\n");
  EXPECT_EQ(t.dir.Read("Grüsse€.txt"), "auch neu\n");
  EXPECT_EQ(t.dir.Read("GRÜSSE€.TXT"), "alt\n");
  EXPECT_EQ(DiskPath(t.dir.File("GRÜSSE€.txt"), nullptr, Encoding::Utf8), t.dir.File("GRÜSSE€.TXT"));
  EXPECT_EQ(DiskPath(t.dir.File("GRÜßE©.TXT"), nullptr, Encoding::Utf8), t.dir.File("grüße©.txt"));
  EXPECT_EQ(DiskPath(t.dir.File("GRÜßE✓.TXT"), nullptr, Encoding::Utf8), t.dir.File("GRÜßE✓.TXT"));
}
#endif

}  // namespace
}  // namespace bausatz::testing

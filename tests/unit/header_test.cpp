// The line scanner and the header of the definition file: tokens, the
// fields of a header line, the checks of names and abbreviations, the
// look-up of output files, and the reports with their line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/definition_read.h"
#include "support/store_dump.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// One line as DumpStore prints it for an output file. Several entries are joined in the order of
// their header lines.
std::string Entry(const std::string& name, const std::string& abbr, const std::string& desc) {
  return "FILE " + name + " abbr=" + abbr + " desc=\"" + desc + "\" mark= \n";
}

std::vector<std::string> Tokens(const std::string& line) {
  MemoryConsole console;
  // A fresh run for each line, so no scanner state carries over from the case before.
  bausatz::Run run(console, 1u << 20);
  StartTokens(run, line);
  std::vector<std::string> tokens;
  while (NextToken(run)) tokens.emplace_back(CurrentToken(run));
  // These checks hold for every line passed in, also when a comment ends the scan early: the token
  // is empty and the position lies past the end of the line. They are EXPECTs because gtest's
  // ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(CurrentToken(run).size(), 0u) << "no token after the last";
  EXPECT_GT(TokenPosition(run), line.size()) << "at the end of the line";
  return tokens;
}

TEST(DefinitionNextToken, SplitsAtSpacesUpperCasesAndStopsAtAComment) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Tokens(""), V{});
  EXPECT_EQ(Tokens("    "), V{});
  EXPECT_EQ(Tokens("  ab   cD e"), (V{"AB", "CD", "E"}));
  // A colon inside a token belongs to it; only one at the start of a token begins a comment. So
  // "a:b" is kept, while ":c" and the d after it are dropped.
  EXPECT_EQ(Tokens("a:b :c d"), V{"A:B"});
  EXPECT_EQ(Tokens(":alles"), V{});
  EXPECT_EQ(Tokens(Cp("bücher äh")), (V{Cp("BüCHER"), Cp("äH")}));
  EXPECT_EQ(Tokens("x\ty z"), (V{"X", "Y", "Z"}));
  EXPECT_EQ(Tokens("\t a\t\t:b"), V{"A"});
  // The 21 characters beyond the 79 kept are skipped, so the next token is "N" and not the rest of
  // the long one.
  EXPECT_EQ(Tokens(std::string(100, 'k') + " n"), (V{std::string(79, 'K'), "N"}));
}

TEST(DefinitionNextToken, LeavesTheLineAsItIsAndStandsBehindTheToken) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  const std::string line = "  ab  cd";
  StartTokens(run, line);
  ASSERT_TRUE(NextToken(run));
  // Counted from 1, "ab" stands at 3 and 4, so 5 is the blank right behind it.
  EXPECT_EQ(TokenPosition(run), 5u);
  EXPECT_EQ(line, "  ab  cd");
}

// The expected fields are written as the dump shows them, in upper case, with an empty string for
// a field the line does not have.
struct HeaderLineCase {
  std::string line;  // UTF-8, as typed
  std::string name, abbreviation, description;
};

TEST(DefinitionHeader, HeaderLinesGiveNameAbbreviationAndDescription) {
  // The description is put together from tokens, so a run of blanks between its words becomes one
  // and those at the end vanish. The first line of the file can even start with a marker: "_!x" is
  // a name because the marker does not stand alone.
  const HeaderLineCase cases[] = {
      {"brief.txt b Brief an Kunden", "BRIEF.TXT", "B", "BRIEF AN KUNDEN"},
      {"brief.txt   b   zwei     Worte   ", "BRIEF.TXT", "B", "ZWEI WORTE"},
      {"brief.txt :Rest der Zeile", "BRIEF.TXT", "", ""},
      {"brief.txt b Text :x y", "BRIEF.TXT", "B", "TEXT"},
      {"brief.txt b:c", "BRIEF.TXT", "B:C", ""},
      {"c:\\texte\\brief.txt", "C:\\TEXTE\\BRIEF.TXT", "", ""},
      {"bücher.txt", "BüCHER.TXT", "", ""},
      {"a.txt a.txt", "A.TXT", "A.TXT", ""},
      {"   eingerückt.txt   e", "EINGERüCKT.TXT", "E", ""},
      {std::string(100, 'n'), std::string(100, 'N'), "", ""},  // a name is a path: kept whole
      {"_!x _?", "_!X", "_?", ""},
  };
  for (const HeaderLineCase& c : cases) {
    // The added skipped section is needed because a header with output files but no section is
    // refused; it leaves no trace in the dump.
    DefinitionRead r(Cp(c.line) + "\r\n_%\r\n");
    EXPECT_EQ(r.Messages(), "") << c.line;
    EXPECT_EQ(DumpStore(r.run), Entry(c.name, c.abbreviation, c.description)) << c.line;
    EXPECT_EQ(OutputFileCount(r.run), 1) << c.line;
  }
}

TEST(DefinitionHeader, TabsSeparateTheFieldsAsBlanksDo) {
  // Tabs and blanks may be mixed, and the description gets a single blank for either: "c d", a tab
  // and "e" give "C D E".
  const HeaderLineCase cases[] = {
      {"brief.txt\tb\tBrief", "BRIEF.TXT", "B", "BRIEF"},
      {"\tbrief.txt \t b\t\tzwei\t Worte\t", "BRIEF.TXT", "B", "ZWEI WORTE"},
      {"brief.txt\t:Kommentar", "BRIEF.TXT", "", ""},
      {"brief.txt b\tc d\te", "BRIEF.TXT", "B", "C D E"},
  };
  for (const HeaderLineCase& c : cases) {
    DefinitionRead r(Cp(c.line) + "\r\n_%\r\n");
    EXPECT_EQ(r.Messages(), "") << c.line;
    EXPECT_EQ(DumpStore(r.run), Entry(c.name, c.abbreviation, c.description)) << c.line;
  }
}

TEST(DefinitionHeader, BlankAndCommentLinesAreSkippedAndTheOrderKept) {
  // The comment ":x.txt" must not make an entry, and the blank line between the two files must not
  // end the header.
  DefinitionRead r("\r\n   \r\n  : Kommentar\r\n:x.txt\r\neins.txt 1\r\n\r\nzwei.txt 2 Zweite Datei\r\n_%\r\n");
  EXPECT_FALSE(Stopped(r.run));
  EXPECT_EQ(DumpStore(r.run), Entry("EINS.TXT", "1", "") + Entry("ZWEI.TXT", "2", "ZWEITE DATEI"));
  EXPECT_EQ(OutputFileCount(r.run), 2);
  EXPECT_FALSE(DuplicateNameSeen(r.run));
}

TEST(DefinitionHeader, AFileOfBlankAndCommentLinesIsNotEmpty) {
  DefinitionRead r("\r\n  \r\n: nur Kommentar\r\n");
  EXPECT_FALSE(r.halted);
  EXPECT_FALSE(Stopped(r.run));
  EXPECT_EQ(r.Messages(), "");
  EXPECT_EQ(FirstOutputFile(r.run), nullptr);
  // Skipped lines are counted too. That the lines were read is what sets this file apart from an
  // empty one, which halts the run.
  EXPECT_EQ(LineNumber(r.run), 3);
}

TEST(DefinitionHeader, AnEmptyFileEndsTheRunAtOnceWithLineZero) {
  // The byte 1A ends the text, so the third file counts as empty although a header line follows.
  // Its literal is split because the a would be read as a further hex digit.
  for (const std::string& bytes : {std::string(), std::string("\x1A"),
                                   std::string("\x1A"
                                               "a.txt\r\n")}) {
    DefinitionRead r(bytes);
    // An empty file halts the run during the reading, whereas a refused header line only sets
    // Stopped and lets the reading return.
    EXPECT_TRUE(r.halted) << bytes.size();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.Messages(), "Fehler in Zeile 0 der Definitionsdatei:\nDie Definitionsdatei ist leer!");
    EXPECT_FALSE(InputOpen(r.run)) << "closed before the report";
  }
}

TEST(DefinitionHeader, RepeatedNamesNeedAnAbbreviationOnBothLines) {
  // The same name twice is accepted because x and y tell the lines apart; the repeat is still
  // noted for the run.
  DefinitionRead r("a.txt x\r\na.txt y\r\n_%\r\n");
  EXPECT_FALSE(Stopped(r.run));
  EXPECT_TRUE(DuplicateNameSeen(r.run));
  EXPECT_EQ(DumpStore(r.run), Entry("A.TXT", "X", "") + Entry("A.TXT", "Y", ""));
}

struct HeaderErrorCase {
  std::string file;     // UTF-8
  std::string message;  // UTF-8, after the line report
  std::string kept;     // the entries made before the failing line
};

TEST(DefinitionHeader, RefusedLinesAreReportedWithTheirNumberAndEndTheReading) {
  const std::string a = Entry("A.TXT", "", "");
  const std::string ax = Entry("A.TXT", "X", "");
  // Line 2 fails; line 3 would end the program at once if it were read.
  const HeaderErrorCase cases[] = {
      {"a.txt\r\na.txt b\r\n", "Mehrfach vorkommender Dateiname \"A.TXT\" muß Abkürzung haben!", a},
      {"a.txt x\r\na.txt\r\n", "Mehrfach vorkommender Dateiname \"A.TXT\" muß Abkürzung haben!", ax},
      {"a.txt x\r\nx\r\n", "\"X\" kommt im Dateikopf doppelt vor!", ax},
      {"a.txt x\r\nx b.txt\r\n", "\"X\" kommt im Dateikopf doppelt vor!", ax},
      {"a.txt x\r\nb.txt a.txt\r\n", "\"A.TXT\" kommt im Dateikopf doppelt vor!", ax},
      {"a.txt x\r\nb.txt x\r\n", "\"X\" kommt im Dateikopf doppelt vor!", ax},
      {"a.txt x\r\na.txt X\r\n", "\"X\" kommt im Dateikopf doppelt vor!", ax},
      {"a.txt\r\nb.txt a.txt\r\n", "\"A.TXT\" kommt im Dateikopf doppelt vor!", a},
  };
  for (const HeaderErrorCase& c : cases) {
    DefinitionRead r(Cp(c.file + "_! &0\r\n"));
    EXPECT_FALSE(r.halted) << c.file;
    EXPECT_TRUE(Stopped(r.run)) << c.file;
    EXPECT_EQ(r.Messages(), "Fehler in Zeile 2 der Definitionsdatei:\n" + c.message) << c.file;
    EXPECT_EQ(DumpStore(r.run), c.kept) << c.file;
    // The number stays at the failing line, which shows that nothing was read after it.
    EXPECT_EQ(LineNumber(r.run), 2) << c.file;
    EXPECT_FALSE(InputOpen(r.run)) << c.file;
  }
}

TEST(DefinitionHeader, UmlautsAreNotUpperCasedSoTheyDoNotMakeARepeat) {
  // The names become "BüCHER.TXT" and "BÜCHER.TXT", which differ in one byte and so count as two
  // files.
  DefinitionRead r(Cp("bücher.txt\r\nBÜCHER.TXT\r\n_%\r\n"));
  EXPECT_FALSE(Stopped(r.run)) << r.Messages();
  EXPECT_EQ(OutputFileCount(r.run), 2);
}

TEST(DefinitionHeader, AnErrorOnLine256IsReportedAsLine256) {
  std::string file;
  for (int i = 0; i < 254; ++i) file += i % 2 ? "\r\n" : ": Kommentar\r\n";
  file += "a.txt\r\na.txt\r\n";
  DefinitionRead r(file);
  EXPECT_EQ(r.Messages(),
            "Fehler in Zeile 256 der Definitionsdatei:\n"
            "Mehrfach vorkommender Dateiname \"A.TXT\" muß Abkürzung haben!");
}

TEST(DefinitionHeader, ShowsTheFileNameAndCountsASecondRowForALongName) {
  // With the 18 characters of "Definitionsdatei: " these lengths make 79 and 80. The first fits on
  // one row, the second counts one more.
  for (std::size_t length : {61u, 62u}) {
    // Used only for the length of its path, from which the name is filled up to the wanted total;
    // the 1 taken off is for the slash. The ASSERT below checks that the directory of the real
    // read gives the same length.
    TempDir probe;
    std::string name(length - probe.path().size() - 1, 'd');
    DefinitionRead r("a.txt\r\n", true, 1u << 20, name);
    ASSERT_EQ(FileNames(r.run).definition.size(), length);
    const int before = StartLinesUsed();
    EXPECT_EQ(LinesUsed(r.run), length > 61 ? before + 1 : before) << length;
    EXPECT_EQ(r.console.ScreenUtf8().substr(0, 18 + length), "Definitionsdatei: " + r.dir.File(name));
  }
}

TEST(DefinitionHeader, AWholeRunWithARefusedHeaderEndsWithExitCodeOneAndWritesNothing) {
  TestRun t;
  t.dir.Write("brief.dat", "brief.txt b\r\nbrief.txt\r\n_!\r\nHallo\r\n");
  t.Start({t.dir.File("brief.dat"), "/K"});
  EXPECT_EQ(t.exitCode, 1);
  EXPECT_NE(t.Screen().find("Fehler in Zeile 2 der Definitionsdatei:\n"
                            "Mehrfach vorkommender Dateiname \"BRIEF.TXT\" muß Abkürzung haben!"),
            std::string::npos)
      << t.Screen();
  EXPECT_FALSE(t.dir.Exists("brief.txt"));
}

struct FindCase {
  std::string token;
  // 1 for a hit by name, 2 for a hit by abbreviation, 0 for none.
  int result;
  // Counted from 1 in header order. After a search without a hit it is that of the last entry,
  // here 3.
  int position;
  const char* entryName;  // null when nothing is found
};

TEST(DefinitionFindOutputFile, TriesEntriesInOrderNameBeforeAbbreviation) {
  DefinitionRead r("a.txt x\r\nb.txt\r\nc.txt c\r\nx.txt a.txt\r\n");
  // The last line is refused: its abbreviation is the name of line 1.
  ASSERT_EQ(OutputFileCount(r.run), 3);
  // An empty token matches the empty abbreviation of B.TXT, the first entry without one. The small
  // "a.txt" finds nothing because the comparison is exact: upper-casing is the scanner's work, and
  // SetToken goes around it.
  const FindCase cases[] = {
      {"A.TXT", 1, 1, "A.TXT"}, {"X", 2, 1, "A.TXT"},     {"C.TXT", 1, 3, "C.TXT"}, {"C", 2, 3, "C.TXT"},
      {"", 2, 2, "B.TXT"},      {"a.txt", 0, 3, nullptr}, {"Q", 0, 3, nullptr},
  };
  for (const FindCase& c : cases) {
    SetToken(r.run, c.token);
    EXPECT_EQ(FindOutputFile(r.run), c.result) << c.token;
    EXPECT_EQ(FoundPosition(r.run), c.position) << c.token;
    if (c.entryName == nullptr)
      EXPECT_EQ(FoundEntry(r.run), nullptr) << c.token;
    else
      EXPECT_EQ(View(FoundEntry(r.run)->name), c.entryName) << c.token;
  }
}

}  // namespace
}  // namespace bausatz::testing

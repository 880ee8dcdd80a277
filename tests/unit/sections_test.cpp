// The sections of the definition file: marker lines with their defaults
// and file references, the groups of blocks they build, the text lines
// stored into every file served, and the reports and stops of the
// parameters.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/definition_read.h"
#include "support/store_dump.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

const std::string kHeader = "a.txt a\r\nb.txt b\r\n";

// Pieces of the store's picture (see DumpStore).
std::string F(const std::string& name, const std::string& abbr, char mark = ' ') {
  // Callers pass names and abbreviations in upper case, because the store shows them so however
  // the header writes them.
  return "FILE " + name + " abbr=" + abbr + " desc=\"\" mark=" + mark + "\n";
}
// The numbers start again at 1 for each output file.
std::string G(int n) { return "G" + std::to_string(n) + "\n"; }
// The defaults stand for a marker that sets nothing: weight 1, and "-" for no column. A bare "+"
// is shown as "+" and is not the same as "+0", which is shown as "0".
std::string B(char mode = ' ', int weight = 1, const std::string& col = "-") {
  return " B mode=" + std::string(1, mode) + " w=" + std::to_string(weight) + " col=" + col + "\n";
}
// The id stands for the place of the stored text, numbered in the order the dump meets it and not
// in file order. If "_? a", "_? b", "_? a" hold 1, 2, 3, file A is dumped first, so "3" gets id 2
// and "2" gets id 3. The same id under two files means that they share one text.
std::string L(int id, const std::string& text) { return "  L#" + std::to_string(id) + " \"" + text + "\"\n"; }

// Used bare, this asserts that the file received no block; G, B and L added behind it describe the
// blocks it did receive.
const std::string A = F("A.TXT", "A");
const std::string Bf = F("B.TXT", "B");

struct SectionCase {
  std::string sections;  // after the header; lines ended by CR LF
  std::string dump;
  std::string header = kHeader;
};

// Successive "_?" sections of a file are alternatives in one group, while "_!" makes a group of
// its own and ends the open one: the sections ? ? ! ? for a give groups of 2, 1 and 1 blocks. A
// section for another file, or one skipped with "_%", does not end the group. The parameters of a
// skipped section are not checked, so its "&0" brings no report.
TEST(DefinitionSections, MarkerLinesBuildGroupsAndBlocksWithTheirParameters) {
  // A parameter standing alone is the default for the references of its line, even for those
  // before it ("_? b &3" gives weight 3), and the last of its kind wins. One joined to a name
  // counts for that name only and beats the default: "_! a+3&4 +7" gives column 3 and weight 4. A
  // token such as "*&5" is a reference with an empty name, so it picks the first file without an
  // abbreviation, B.TXT and not C.TXT.
  const SectionCase cases[] = {
      {"_!\r\neins\r\nzwei\r\n",
       A + G(1) + B() + L(1, "eins") + L(2, "zwei") + Bf + G(1) + B() + L(1, "eins") + L(2, "zwei")},
      {"_? a\r\n1\r\n_? a\r\n2\r\n_! a\r\n3\r\n_? a\r\n4\r\n",
       A + G(1) + B() + L(1, "1") + B() + L(2, "2") + G(2) + B() + L(3, "3") + G(3) + B() + L(4, "4") + Bf},
      {"_? a\r\n1\r\n_? b\r\n2\r\n_? a\r\n3\r\n",
       A + G(1) + B() + L(1, "1") + B() + L(2, "3") + Bf + G(1) + B() + L(3, "2")},
      {"_? a\r\n1\r\n_% &0 b\r\nc.txt c\r\n&0\r\n_? a\r\n2\r\n", A + G(1) + B() + L(1, "1") + B() + L(2, "2") + Bf},
      {"_? &3 b\r\n_? b &3\r\n", A + Bf + G(1) + B(' ', 3) + B(' ', 3)},
      {"_? #a&2+10 b\r\n", F("A.TXT", "A", '#') + G(1) + B('#', 2, "10") + Bf + G(1) + B()},
      {"_! * a\r\n", F("A.TXT", "A", '*') + G(1) + B('*') + Bf},
      {"_! #a\r\n_! *a\r\n_! a\r\n", F("A.TXT", "A", '#') + G(1) + B('#') + G(2) + B('*') + G(3) + B() + Bf},
      {"_! # *a b\r\n", F("A.TXT", "A", '*') + G(1) + B('*') + F("B.TXT", "B", '#') + G(1) + B('#')},
      {"_! +\r\n", A + G(1) + B(' ', 1, "+") + Bf + G(1) + B(' ', 1, "+")},
      {"_! +x a\r\n", A + G(1) + B(' ', 1, "+") + Bf},
      {"_! a+\r\n", A + G(1) + B(' ', 1, "+") + Bf},
      {"_! a+3&4 +7\r\n", A + G(1) + B(' ', 4, "3") + Bf},
      {"_! &5x\r\n", A + G(1) + B(' ', 5) + Bf + G(1) + B(' ', 5)},
      {"_! &65530 +250\r\n_! +0 &1\r\n", A + G(1) + B(' ', 65530, "250") + G(2) + B(' ', 1, "0") + Bf + G(1) +
                                             B(' ', 65530, "250") + G(2) + B(' ', 1, "0")},
      {"_! &2 &3 +4 +5 # *\r\n",
       F("A.TXT", "A", '*') + G(1) + B('*', 3, "5") + F("B.TXT", "B", '*') + G(1) + B('*', 3, "5")},
      {"_! a&7 &2 b\r\n", A + G(1) + B(' ', 7) + Bf + G(1) + B(' ', 2)},
      {"_! b.txt\r\n", A + Bf + G(1) + B()},
      {"_! a :b\r\nx\r\n", A + G(1) + B() + L(1, "x") + Bf},
      {"_!\r\n_!\r\n", A + G(1) + B() + G(2) + B() + Bf + G(1) + B() + G(2) + B()},
      {"_! a\r\n  Groß  und   klein  \r\n\r\n\r\n:kein Kommentar\r\n",
       A + G(1) + B() + L(1, "  Groß  und   klein  ") + L(2, "") + L(3, "") + L(4, ":kein Kommentar") + Bf},
      {"_! *&5\r\n", F("A.TXT", "A") + F("B.TXT", "", '*') + G(1) + B('*', 5) + F("C.TXT", ""),
       "a.txt a\r\nb.txt\r\nc.txt\r\n"},
      {"_! a.txt\r\n1\r\n", F("A.TXT", "X") + G(1) + B() + L(1, "1") + F("A.TXT", "Y"), "a.txt x\r\na.txt y\r\n"},
      // Tabs separate the tokens of a marker line as blanks do; text lines keep theirs.
      {"_!\tb\t+0\r\nx\r\n", A + Bf + G(1) + B(' ', 1, "0") + L(1, "x")},
      {"\t_?\t&3\r\n\t_!\t:a\r\n", A + G(1) + B(' ', 3) + G(2) + B() + Bf + G(1) + B(' ', 3) + G(2) + B()},
      {"_! a\r\na\tb\r\n\teins\r\nx\t_!\r\n", A + G(1) + B() + L(1, "a\tb") + L(2, "\teins") + L(3, "x\t_!") + Bf},
      {"_!\t\r\n_!\t*\t&2\r\n",
       F("A.TXT", "A", '*') + G(1) + B() + G(2) + B('*', 2) + F("B.TXT", "B", '*') + G(1) + B() + G(2) + B('*', 2)},
  };
  for (const SectionCase& c : cases) {
    DefinitionRead r(Cp(c.header + c.sections));
    EXPECT_EQ(r.Messages(), "") << c.sections;
    EXPECT_FALSE(Stopped(r.run)) << c.sections;
    EXPECT_EQ(DumpStore(r.run), c.dump) << c.sections;
  }
}

// A marker line that sets only defaults is read by a shortcut; naming
// every output file sends the same line the general way. Both must build
// the same store and give the same reports, for values in and out of
// range, comments and odd tokens.
TEST(DefinitionSections, DefaultsOnlyMarkersAgreeWithTheGeneralWay) {
  // Both sides of the upper bounds are here (65530 and 65531, 250 and 251), along with leading
  // zeros, signs without a number and two signs run together.
  const std::vector<std::string> tokens = {"*",   "#",  "&1",         "&2",        "&007", "&65530", "&65531",
                                           "&0",  "&",  "&2x",        "+",         "+0",   "+250",   "+251",
                                           "+03", "+x", ":kommentar", "&99999999", "*#",   "\t&2",   "&1234567"};
  const std::string markers[] = {"_!", "_?", "_%"};
  // The seed is fixed, so a failing marker, which the assertions print, can be produced again.
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    std::string marker = markers[random() % 3];
    std::size_t count = random() % 4;
    for (std::size_t i = 0; i < count; ++i)
      marker += std::string(1 + random() % 2, random() % 3 == 0 ? '\t' : ' ') + tokens[random() % tokens.size()];
    if (random() % 4 == 0) marker = "  " + marker + " ";
    // The marker follows an open group, so "_?" has one to join and "_!" one to close. It stands
    // twice to show whether its first use leaves anything behind that changes the second.
    const std::string sections = "_? &3\r\neins\r\n" + marker + "\r\nzwei\r\n" + marker + "\r\ndrei\r\n";
    DefinitionRead shortcut(kHeader + sections);
    std::string named = sections;
    // Searching with the line end finds only whole marker lines. For "_!" the line becomes "_! a
    // b", and the step of 2 + 5 lands on its LF, behind the replaced text.
    for (std::size_t at = 0; (at = named.find(marker + "\r\n", at)) != std::string::npos; at += marker.size() + 5)
      named.replace(at, marker.size(), marker + " a b");
    DefinitionRead general(kHeader + named);
    ASSERT_EQ(DumpStore(shortcut.run), DumpStore(general.run)) << marker;
    // The names are added within their line, so line numbers are the same in both files and the
    // reports can be compared whole.
    ASSERT_EQ(shortcut.Messages(), general.Messages()) << marker;
    ASSERT_EQ(shortcut.halted, general.halted) << marker;
  }
}

// Because the group of a stays open, a later "_? a" can still add an alternative to it. The b
// named in the skipped marker must not become selected.
TEST(DefinitionSections, ASkippedSectionLeavesSelectionAndOpenGroupsAsTheyWere) {
  DefinitionRead r(kHeader + "_? a\r\n_% b\r\n");
  const OutputFileEntry* a = FirstOutputFile(r.run);
  const OutputFileEntry* b = a->next;
  EXPECT_EQ(CurrentSection(r.run), SectionKind::Skipped);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(b->selected, 0);
  EXPECT_EQ(a->alternativesOpen, 1);
}

struct ReferenceErrorCase {
  std::string marker;
  std::string reference;  // as the message shows it
};

TEST(DefinitionSections, AnUnknownReferenceIsReportedAndEndsTheReading) {
  // Parameters are cut out of the token and the rest is the name, so "b&5x" looks for BX. In "_? a
  // c &0" the unknown c is reported before the "&0" counts.
  const ReferenceErrorCase cases[] = {
      {"_! c", "C"}, {"_! b&5x", "BX"}, {"_! #c+3&4", "C"}, {"_! *&5", ""}, {"_? a c &0", "C"}, {"_! a.txt.", "A.TXT."},
  };
  for (const ReferenceErrorCase& c : cases) {
    // Line 5 fails; line 6 would end the program at once if it were read.
    DefinitionRead r(kHeader + "_! a\r\nText\r\n" + c.marker + "\r\nmehr\r\n_! &0\r\n");
    // An unknown reference stops the reading without halting the program. The closing "_! &0"
    // would set halted, so a false value here shows that it was not read.
    EXPECT_FALSE(r.halted) << c.marker;
    EXPECT_TRUE(Stopped(r.run)) << c.marker;
    EXPECT_EQ(r.Messages(), "Fehler in Zeile 5 der Definitionsdatei:\nDateiname/Abkürzung \"" + c.reference +
                                "\" kommt im Dateikopf nicht vor!")
        << c.marker;
    // The failing marker leaves no block behind, not even for the a that "_? a c &0" names before
    // the unknown c.
    EXPECT_EQ(DumpStore(r.run), A + G(1) + B() + L(1, "Text") + Bf) << c.marker;
  }
}

struct RangeCase {
  std::string marker;
  std::string message;  // behind the line of the error's place
};

// The report names what was written behind the sign and the range.
TEST(DefinitionSections, ANumberOutOfRangeEndsTheRunAtOnce) {
  const std::string weights = " (erlaubt: 1..65530)!";
  // Numbers are reported as written, leading zeros included, and must be refused before they can
  // wrap: 4294967297 is 1 in 32 bits and 256 is 0 in 8 bits, both within the range. "_! c&0"
  // reports the weight although c is unknown, so a token's numbers are checked before its name is
  // looked up.
  const RangeCase cases[] = {
      {"_! &0", "Der Wert 0 für &x liegt außerhalb 1..65530!"},
      {"_! &", "Hinter & steht keine Zahl" + weights},
      {"_! &x", "Hinter & steht keine Zahl, sondern \"X\"" + weights},
      {"_! &abc+3", "Hinter & steht keine Zahl, sondern \"ABC\"" + weights},
      {"_! &65531", "Der Wert 65531 für &x liegt außerhalb 1..65530!"},
      {"_! &4294967297", "Der Wert 4294967297 für &x liegt außerhalb 1..65530!"},
      {"_! &99999999999", "Der Wert 99999999999 für &x liegt außerhalb 1..65530!"},
      {"_! &00070000", "Der Wert 00070000 für &x liegt außerhalb 1..65530!"},
      {"_! a&0", "Der Wert 0 für &x liegt außerhalb 1..65530!"},
      {"_! a& b", "Hinter & steht keine Zahl" + weights},
      {"_! c&0", "Der Wert 0 für &x liegt außerhalb 1..65530!"},
      {"_! +251", "Der Wert 251 für +x liegt außerhalb 0..250!"},
      {"_! a+251", "Der Wert 251 für +x liegt außerhalb 0..250!"},
      {"_! +99999", "Der Wert 99999 für +x liegt außerhalb 0..250!"},
      {"_? +256 a", "Der Wert 256 für +x liegt außerhalb 0..250!"},
      {"_? +300", "Der Wert 300 für +x liegt außerhalb 0..250!"},
  };
  for (const RangeCase& c : cases) {
    DefinitionRead r(kHeader + c.marker + "\r\n");
    EXPECT_TRUE(r.halted) << c.marker;
    EXPECT_EQ(r.exitCode, 1) << c.marker;
    EXPECT_EQ(r.Messages(), "Fehler in Zeile 3 der Definitionsdatei:\n" + c.message) << c.marker;
    // The check comes before anything is stored: even "_! a&0" leaves a without a block.
    EXPECT_EQ(DumpStore(r.run), A + Bf) << c.marker;
  }
}

// Takes the expected wording from the stored texts by writing it to a console of its own. Only row
// 1 is read back, so the message has to fit on one row.
std::string NoOutputFileMessage() {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  UnscrambleText(run, texts::kNoOutputFileNamed, texts::kNoOutputFileNamedKey, ToConsoleText);
  return console.RowUtf8(1);
}

TEST(DefinitionSections, BlocksAndLinesBeyondTheMemoryBudgetEndTheRunAtOnce) {
  std::string file = kHeader;
  for (int i = 0; i < 1000; ++i) file += "_!\r\nZeile " + std::to_string(i) + "\r\n";
  // The file is 14908 bytes long and counts towards the 16384 allowed, so it fits by itself and
  // the blocks and lines built from it use up the rest.
  DefinitionRead r(file, true, 16u << 10);
  EXPECT_TRUE(r.halted);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.Messages(), "Zu wenig Speicher!");
  EXPECT_LE(MemoryUsed(r.run), 16u << 10);
}

struct NoOutputFileCase {
  std::string file;
  int lineNo;
};

TEST(DefinitionSections, AMarkerBeforeAnyOutputFileIsReportedOnItsOwnLine) {
  const std::string message = NoOutputFileMessage();
  ASSERT_FALSE(message.empty());
  const NoOutputFileCase cases[] = {
      {"_!\r\nText\r\n_! &0\r\n", 1},
      {"  _?  \r\n", 1},
      {"\r\n: Kopf\r\n_% a\r\n_! &0\r\n", 3},
  };
  for (const NoOutputFileCase& c : cases) {
    DefinitionRead r(c.file);
    EXPECT_FALSE(r.halted) << c.file;
    EXPECT_TRUE(Stopped(r.run)) << c.file;
    EXPECT_EQ(r.Messages(), "Fehler in Zeile " + std::to_string(c.lineNo) + " der Definitionsdatei:\n" + message)
        << c.file;
  }
}

// The second argument of DefinitionRead switches the expansion. Id 1 under both files shows that
// the line is stored once in either case.
TEST(DefinitionSections, TextLinesAreExpandedOnceAndSharedOrStoredAsTypedWithoutExpansion) {
  const std::string file = kHeader + "_!\r\n%JAH %MON\r\n";
  DefinitionRead expanded(file, true);
  EXPECT_EQ(DumpStore(expanded.run), A + G(1) + B() + L(1, "1995 März") + Bf + G(1) + B() + L(1, "1995 März"));
  DefinitionRead unexpanded(file, false);
  EXPECT_EQ(DumpStore(unexpanded.run), A + G(1) + B() + L(1, "%JAH %MON") + Bf + G(1) + B() + L(1, "%JAH %MON"));
}

// A line is kept where it lies in the file: however long, it costs the
// store the same record; equal lines in a row cost nothing more than one.
// Only a line that the expansion changed is copied, once for every file,
// and equal expanded lines in a row share one copy (the dump shows one
// place for them).
TEST(DefinitionSections, LinesOfTheFileAreNotCopiedAndExpandedOnesOnce) {
  // The file's own bytes count as used memory, so they are taken off; otherwise the longer lines
  // would cost more merely by being in the file.
  auto used = [](const std::string& lines) {
    DefinitionRead r(kHeader + "_!\r\n" + lines);
    EXPECT_FALSE(Stopped(r.run)) << lines;
    return MemoryUsed(r.run) - DefinitionBytes(r.run).size();
  };
  const std::string shortLines = "a\r\nb\r\n";
  const std::string longLines = std::string(200, 'a') + "\r\n" + std::string(250, 'b') + "\r\n";
  EXPECT_EQ(used(shortLines), used(longLines));
  EXPECT_EQ(used("x\r\nx\r\n"), used("x\r\ny\r\n"));
  // Two equal lines left as typed keep separate ids, since each lies at its own place in the file;
  // these two share id 1 because they point to one expanded copy.
  DefinitionRead twice(kHeader + "_!\r\n%JAH\r\n%JAH\r\n");
  EXPECT_EQ(DumpStore(twice.run),
            A + G(1) + B() + L(1, "1995") + L(1, "1995") + Bf + G(1) + B() + L(1, "1995") + L(1, "1995"));
}

TEST(DefinitionSections, AWholeRunWithOptionMStoresTheLinesAsTyped) {
  TestRun t;
  t.dir.Write("brief.dat", "brief.txt\r\n_!\r\nAm %DAT1\r\n");
  t.Start({t.dir.File("brief.dat"), "/K", "/M"});
  EXPECT_EQ(t.exitCode, 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("brief.txt"), "Am %DAT1\r\n");
}

TEST(DefinitionSections, AWholeRunWithAnUnknownReferenceEndsWithExitCodeOne) {
  TestRun t;
  t.dir.Write("brief.dat", "brief.txt b\r\n_! c\r\nText\r\n");
  t.Start({t.dir.File("brief.dat"), "/K"});
  EXPECT_EQ(t.exitCode, 1);
  EXPECT_NE(t.Screen().find("Fehler in Zeile 2 der Definitionsdatei:\n"
                            "Dateiname/Abkürzung \"C\" kommt im Dateikopf nicht vor!"),
            std::string::npos)
      << t.Screen();
  EXPECT_FALSE(t.dir.Exists("brief.txt"));
}

struct InteractiveCase {
  char mode;
  bool autoStarred;
  bool interactive;
};

TEST(DefinitionIsInteractiveMode, HashAlwaysAsksStarAsksUnlessAutoStarred) {
  const InteractiveCase cases[] = {
      {'#', false, true}, {'#', true, true},   {'*', false, true},
      {'*', true, false}, {' ', false, false}, {'x', false, false},
  };
  for (const InteractiveCase& c : cases) {
    // Each case gets a fresh run, so the flag set for one cannot carry over to the next.
    MemoryConsole console;
    bausatz::Run run(console, 1u << 20);
    SetAutoStarred(run, c.autoStarred);
    EXPECT_EQ(IsInteractiveMode(run, c.mode), c.interactive) << c.mode << c.autoStarred;
  }
}

}  // namespace
}  // namespace bausatz::testing

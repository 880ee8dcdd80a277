// The layout of a mail file as the mail phase and the merge keep it: the
// keyword only as a word of its own, the mail program's header block at
// the top, the signature last, and one empty line in front of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Runs the program on one small mail file per case and compares the mail file and the macro file
// afterwards byte for byte. The tables go through RunCases, which sets up a fresh directory,
// starts the run and requires exit code 0. The macro file prepared here says Eva while the headers
// inside the mails say Hans, so the name in the produced text tells which macros were used: those
// on disk in mode Z, the mail's own in mode Y. One test builds its files itself, because it needs
// a different macro file.
const char kMacros[] = "BAUSATZ b\r\n%NAME=Eva\r\n";

// Filled by position in the tables below, so a new member or a changed order affects every row.
struct MailCase {
  const char* what;
  char mode;
  bool prepend;
  std::string mail;
  std::string mailAfter;
  // As the empty string stands for "unchanged", a row cannot expect a macro file that is really
  // empty.
  std::string macrosAfter;  // "" for the macro file as it was
};

void RunCases(const std::vector<MailCase>& cases) {
  for (const MailCase& c : cases) {
    // A new directory for each case, so no macro file or mail text carries over to the next one.
    TestRun t;
    t.dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n");
    t.dir.Write("bausatz.MAK", kMacros);
    t.dir.Write("mail.txt", c.mail);
    std::vector<std::string> args = {"/K", std::string("/") + c.mode + ":" + t.dir.File("mail.txt"),
                                     t.dir.File("texte.dat")};
    if (c.prepend) args.insert(args.begin(), "/V");
    EXPECT_EQ(t.Start(args), 0) << c.what << "\n" << t.Screen();
    EXPECT_EQ(t.dir.Read("mail.txt"), c.mailAfter) << c.what;
    EXPECT_EQ(t.dir.Read("bausatz.MAK"), c.macrosAfter.empty() ? kMacros : c.macrosAfter) << c.what;
  }
}

TEST(MailLayout, InAMailFileOnlyTheKeywordAsAWordOpensAHeader) {
  const std::string hans = "BAUSATZ b\r\n%NAME=Hans\r\n";
  // Behind the keyword only the line's end, a blank, a tab or a colon opens a header; a hyphen or
  // a letter makes the line ordinary text. In mode Y without a header the mail stays as it is: the
  // older macros on disk are not used in its place.
  RunCases({
      {"a word that begins with the keyword", 'X', false, "Bausatz-Versand schrieb am 24.12.:\r\n> Text\r\n",
       "Bausatz-Versand schrieb am 24.12.:\r\n> Text\r\n", ""},
      {"the keyword glued to a word", 'X', false, "Bausatzteile sind da\r\n%NAME=Hans\r\n",
       "Bausatzteile sind da\r\n%NAME=Hans\r\n", ""},
      {"mode Y, no header: nothing to produce", 'Y', false, "Bausatzteile sind da\r\n", "Bausatzteile sind da\r\n", ""},
      {"the keyword, a blank", 'X', false, hans + "Text\r\n", "Text\r\n", hans},
      {"the keyword, a tab", 'X', false, "bausatz\tb\r\n%NAME=Hans\r\nText\r\n", "Text\r\n",
       "bausatz\tb\r\n%NAME=Hans\r\n"},
      {"the keyword, a colon", 'X', false, "Bausatz: b\r\n%NAME=Hans\r\nText\r\n", "Text\r\n",
       "Bausatz: b\r\n%NAME=Hans\r\n"},
      {"the keyword alone, indented", 'X', false, "  BAUSATZ  \r\n%NAME=Hans\r\nText\r\n", "Text\r\n",
       "BAUSATZ\r\n%NAME=Hans\r\n"},
  });
}

TEST(MailLayout, TheMacroFileKeepsItsOwnKeywordRule) {
  // A keyword glued to its word still opens the macro file's header, and
  // the word names the file to produce.
  TestRun t;
  // With two output files defined, the result shows that the word was really read out of the glued
  // line and not that the only file was taken.
  t.dir.Write("texte.dat", "brief.txt b Brief\r\nnotiz.txt n\r\n_! b\r\nBrief an %NAME\r\n_! n\r\nNotiz\r\n");
  // The word begins right behind the seven letters of the keyword. In a mail file the same line
  // would be text.
  t.dir.Write("bausatz.MAK", "BAUSATZbrief.txt\r\n%NAME=Eva\r\n");
  t.dir.Write("mail.txt", "Alt\r\n");
  EXPECT_EQ(t.Start({"/K", "/Z:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n\r\nBrief an Eva\r\n");
}

TEST(MailLayout, TheMailProgramsHeaderBlockStaysAtTheTop) {
  // The block runs from the first line to the first empty line, with an indented continuation line
  // inside it. The subject contains the keyword as well, which must not open a header.
  const std::string block =
      "From: Anna <anna@example.org>\r\nTo: hans@example.org\r\nSubject: Re: Bausatz\r\n"
      "  der zweite Teil\r\nX-Mailer: 1-2\r\n\r\n";
  const std::string header = "BAUSATZ b\r\n%NAME=Hans\r\n";
  // The UTF-8 byte order mark. It stays at the start of the mail file and is also written in front
  // of the header in the macro file, as the BOM case expects.
  const std::string bom = "\xEF\xBB\xBF";
  // The macro header is looked for directly behind the block, and /V puts the text there too
  // instead of at the top of the file. A block has to begin on the first line: after an empty line
  // the same field is text. A first line such as "Bausatz: b" has the form of a field but counts
  // as a keyword line, so in mode Z the text goes above it.
  RunCases({
      {"mode X", 'X', false, block + header + "\r\n> Zitat\r\n", block + "> Zitat\r\n", header},
      {"mode Y", 'Y', false, block + header + "\r\n> Zitat\r\n", block + "> Zitat\r\n\r\nBrief an Hans\r\n", header},
      {"mode Y /V: behind the block", 'Y', true, block + header + "\r\n> Zitat\r\n",
       block + "Brief an Hans\r\n> Zitat\r\n", header},
      {"mode Y, the mail ends in the header", 'Y', false, block + header, block + "Brief an Hans\r\n", header},
      {"mode Y with a BOM", 'Y', true, bom + block + header + "> Zitat\r\n",
       bom + block + "Brief an Hans\r\n> Zitat\r\n", bom + header},
      {"mode Z /V", 'Z', true, block + "> Zitat\r\n", block + "Brief an Eva\r\n> Zitat\r\n", ""},
      {"mode Z, only the block", 'Z', false, block, block + "Brief an Eva\r\n", ""},
      {"no keyword line behind the block", 'X', false, block + "> Zitat\r\n", block + "> Zitat\r\n", ""},
      {"the keyword inside the block is none", 'X', false, "From: a\r\nBausatz: b\r\n\r\nText\r\n",
       "From: a\r\nBausatz: b\r\n\r\nText\r\n", ""},
      {"a field behind an empty first line is text", 'Z', true, "\r\nBetreff: Bausatz\r\n\r\nText\r\n",
       "Brief an Eva\r\n\r\nBetreff: Bausatz\r\n\r\nText\r\n", ""},
      {"a keyword line first is no block", 'Z', true, "Bausatz: b\r\nText\r\n",
       "Brief an Eva\r\nBausatz: b\r\nText\r\n", ""},
  });
}

TEST(MailLayout, TheSignatureStaysLast) {
  // The signature begins at the last line that is exactly "-- " with the mail's own line end. The
  // text goes above it, and above an empty line that precedes it: "> Zitat", empty, "-- " becomes
  // "> Zitat", empty, text, empty, "-- ". If no such line is there, none is added between text and
  // signature. With /V the signature plays no part.
  RunCases({
      {"above the signature and its empty line", 'Z', false, "> Zitat\r\n\r\n-- \r\nAnna\r\n",
       "> Zitat\r\n\r\nBrief an Eva\r\n\r\n-- \r\nAnna\r\n", ""},
      {"right above the signature", 'Z', false, "> Zitat\r\n-- \r\nAnna\r\n",
       "> Zitat\r\n\r\nBrief an Eva\r\n-- \r\nAnna\r\n", ""},
      {"the last of two", 'Z', false, "-- \r\nalt\r\n> Zitat\r\n-- \r\nAnna\r\n",
       "-- \r\nalt\r\n> Zitat\r\n\r\nBrief an Eva\r\n-- \r\nAnna\r\n", ""},
      {"only the signature", 'Z', false, "-- \r\nAnna", "Brief an Eva\r\n-- \r\nAnna", ""},
      {"\"--\" without its blank is text", 'Z', false, "> Zitat\r\n--\r\nAnna\r\n",
       "> Zitat\r\n--\r\nAnna\r\n\r\nBrief an Eva\r\n", ""},
      {"another line end is text", 'Z', false, "> Zitat\r\n-- \nAnna\r\n",
       "> Zitat\r\n-- \nAnna\r\n\r\nBrief an Eva\r\n", ""},
      {"in front: not moved", 'Z', true, "> Zitat\r\n\r\n-- \r\nAnna\r\n",
       "Brief an Eva\r\n> Zitat\r\n\r\n-- \r\nAnna\r\n", ""},
      {"behind the header block", 'Z', false, "From: a\r\n\r\n-- \r\nAnna\r\n",
       "From: a\r\n\r\nBrief an Eva\r\n-- \r\nAnna\r\n", ""},
      {"the header block and a quote", 'Z', false, "From: a\r\n\r\n> Zitat\r\n\r\n-- \r\nAnna\r\n",
       "From: a\r\n\r\n> Zitat\r\n\r\nBrief an Eva\r\n\r\n-- \r\nAnna\r\n", ""},
      {"a signature line in the header block is none", 'Z', false, "From: a\r\n-- \r\n\r\nText\r\n",
       "From: a\r\n-- \r\n\r\nText\r\n\r\nBrief an Eva\r\n", ""},
      {"mode Y, LF", 'Y', false, "BAUSATZ b\n%NAME=Hans\n\n> Zitat\n\n-- \nAnna\n",
       "> Zitat\n\nBrief an Hans\n\n-- \nAnna\n", "BAUSATZ b\r\n%NAME=Hans\r\n"},
  });
}

TEST(MailLayout, OneEmptyLineInFrontOfTheAppendedText) {
  // The separating line is added only if the mail has text and its last line is not blank already;
  // two blank lines are not reduced to one. A last line without a line end is completed first, so
  // "> Zitat" gets two line ends before the text: one to finish it, one for the empty line.
  RunCases({
      {"none there", 'Z', false, "> Zitat\r\n", "> Zitat\r\n\r\nBrief an Eva\r\n", ""},
      {"one there already", 'Z', false, "> Zitat\r\n\r\n", "> Zitat\r\n\r\nBrief an Eva\r\n", ""},
      {"two there", 'Z', false, "> Zitat\r\n\r\n\r\n", "> Zitat\r\n\r\n\r\nBrief an Eva\r\n", ""},
      {"a line of blanks counts", 'Z', false, "> Zitat\r\n  \r\n", "> Zitat\r\n  \r\nBrief an Eva\r\n", ""},
      {"no last line end", 'Z', false, "> Zitat", "> Zitat\r\n\r\nBrief an Eva\r\n", ""},
      {"an empty mail", 'Z', false, "", "Brief an Eva\r\n", ""},
      {"mode Y: the empty line goes with the header", 'Y', false, "BAUSATZ b\r\n%NAME=Hans\r\n\r\n> Zitat\r\n",
       "> Zitat\r\n\r\nBrief an Hans\r\n", "BAUSATZ b\r\n%NAME=Hans\r\n"},
      {"mode Y, nothing but the header", 'Y', false, "BAUSATZ b\r\n%NAME=Hans\r\n\r\n", "Brief an Hans\r\n",
       "BAUSATZ b\r\n%NAME=Hans\r\n"},
  });
}

}  // namespace
}  // namespace bausatz::testing

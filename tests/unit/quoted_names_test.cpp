// Names in double quotes: in header lines, in the file references of
// marker lines and in the macro file's header word they may hold blanks
// and tabs; the quotes are not part of the name, a ":" inside them starts
// no comment, and an unclosed quote is an error of its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/definition_read.h"
#include "support/store_dump.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// Runs one line through the tokenizer on a fresh run. The result holds the tokens from
// CurrentToken, in upper case where the cases below compare them; typed gets the same tokens with
// their case kept, in the same order, so equal indexes mean the same token. It is appended to, not
// cleared.
std::vector<std::string> Tokens(const std::string& line, std::vector<std::string>* typed = nullptr) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  StartTokens(run, line);
  std::vector<std::string> tokens;
  // The return value ends the loop, not an empty token: the line a "" b yields "a", "" and "b".
  while (NextToken(run)) {
    tokens.emplace_back(CurrentToken(run));
    if (typed != nullptr) typed->emplace_back(TokenAsTyped(run));
  }
  // Only lines without a quoting error belong here; unclosed quotes are tested through the file
  // readers below.
  EXPECT_FALSE(Stopped(run)) << line;
  return tokens;
}

// Quotes may open and close inside a word: zwei" "worte x gives two tokens, the first with a blank
// in it. A ":" outside quotes drops the rest of the line, one inside is kept.
TEST(QuotedNames, QuotesHoldBlanksAndTabsAndAreTakenOut) {
  using V = std::vector<std::string>;
  const struct {
    std::string line;
    V tokens, typed;
  } cases[] = {
      {"\"zwei worte.txt\" z", {"ZWEI WORTE.TXT", "Z"}, {"zwei worte.txt", "z"}},
      {"\"a\tb\"", {"A\tB"}, {"a\tb"}},
      {"zwei\" \"worte x", {"ZWEI WORTE", "X"}, {"zwei worte", "x"}},
      {"\":kein Kommentar\" :aber hier", {":KEIN KOMMENTAR"}, {":kein Kommentar"}},
      {"a \"\" b", {"A", "", "B"}, {"a", "", "b"}},
      {"\"x\"\"y\"", {"XY"}, {"xy"}},  // no escape: two quoted parts
  };
  for (const auto& c : cases) {
    // Fresh for each case, because Tokens appends to it.
    V typed;
    EXPECT_EQ(Tokens(c.line, &typed), c.tokens) << c.line;
    EXPECT_EQ(typed, c.typed) << c.line;
  }
}

// The dump line expected for one output file. The mark stays blank unless a marker line referred
// to the file with "*".
std::string Entry(const std::string& name, const std::string& abbr, const std::string& desc, char mark = ' ') {
  return "FILE " + name + " abbr=" + abbr + " desc=\"" + desc + "\" mark=" + mark + "\n";
}

// The second token is the abbreviation, and the tokens after it are joined by one blank as the
// description. Two blanks inside quotes survive: "Brief  an" Kunden becomes BRIEF  AN KUNDEN. The
// "ü" keeps its case when the name is put in upper case.
TEST(QuotedNames, HeaderLinesNameFilesWithBlanks) {
  const struct {
    std::string line;  // UTF-8
    std::string name, typed, abbreviation, description;
  } cases[] = {
      {"\"brief für Müller.txt\" b Brief", "BRIEF FüR MüLLER.TXT", "brief für Müller.txt", "B", "BRIEF"},
      {"\"zwei worte.txt\" z", "ZWEI WORTE.TXT", "zwei worte.txt", "Z", ""},
      {"\"mit\ttab.txt\"", "MIT\tTAB.TXT", "mit\ttab.txt", "", ""},
      {"a.txt \"kurz und\" \"Brief  an\" Kunden", "A.TXT", "a.txt", "KURZ UND", "BRIEF  AN KUNDEN"},
      {"\"a:b.txt\" x :Kommentar", "A:B.TXT", "a:b.txt", "X", ""},
  };
  for (const auto& c : cases) {
    // The _% line ends the header without adding a block, so the dump is the file's entry alone.
    DefinitionRead r(Cp(c.line) + "\r\n_%\r\n");
    EXPECT_EQ(r.Messages(), "") << c.line;
    EXPECT_EQ(DumpStore(r.run), Entry(c.name, c.abbreviation, c.description)) << c.line;
    ASSERT_NE(FirstOutputFile(r.run), nullptr) << c.line;
    // The stored name is in the code page and needs converting, while the dump already compares as
    // UTF-8.
    EXPECT_EQ(Utf(std::string(View(FirstOutputFile(r.run)->typedName))), c.typed) << c.line;
  }
}

// A block is dumped below the file it refers to, and the files keep their header order. For *"z
// w"&3+4 the quoted abbreviation finds the first file, and the signs after the closing quote still
// count: mode *, width 3, column 4. Without them the width is 1 and the column is unset.
TEST(QuotedNames, MarkerReferencesNameFilesWithBlanksAndSigns) {
  const std::string header = "\"zwei worte.txt\" \"z w\"\r\n\"R&D+1.txt\"\r\nb.txt b\r\n";
  const struct {
    std::string marker;
    std::string dump;
  } cases[] = {
      {"_! \"zwei worte.txt\"", Entry("ZWEI WORTE.TXT", "Z W", "") + "G1\n B mode=  w=1 col=-\n" +
                                    Entry("R&D+1.TXT", "", "") + Entry("B.TXT", "B", "")},
      {"_! *\"z w\"&3+4", Entry("ZWEI WORTE.TXT", "Z W", "", '*') + "G1\n B mode=* w=3 col=4\n" +
                              Entry("R&D+1.TXT", "", "") + Entry("B.TXT", "B", "")},
      // Signs inside quotes belong to the name.
      {"_! \"R&D+1.txt\"&2", Entry("ZWEI WORTE.TXT", "Z W", "") + Entry("R&D+1.TXT", "", "") +
                                 "G1\n B mode=  w=2 col=-\n" + Entry("B.TXT", "B", "")},
      {"_!\t\"b\"", Entry("ZWEI WORTE.TXT", "Z W", "") + Entry("R&D+1.TXT", "", "") + Entry("B.TXT", "B", "") +
                        "G1\n B mode=  w=1 col=-\n"},
      // A quoted "*" is a name, not the mode.
      {"_! \"*\" b", ""},
  };
  for (const auto& c : cases) {
    DefinitionRead r(header + c.marker + "\r\n");
    if (c.dump.empty()) {
      EXPECT_EQ(r.Messages(),
                "Fehler in Zeile 4 der Definitionsdatei:\nDateiname/Abkürzung \"*\" kommt im Dateikopf nicht vor!")
          << c.marker;
      continue;
    }
    EXPECT_EQ(r.Messages(), "") << c.marker;
    EXPECT_EQ(DumpStore(r.run), c.dump) << c.marker;
  }
}

// The quote does not run on into the next line: the error names the line that opened it, be it a
// header line or a marker line.
TEST(QuotedNames, AnUnclosedQuoteIsAnErrorOfItsLine) {
  const std::string message = StoredTail(texts::kUnclosedQuote, texts::kUnclosedQuoteKey);
  const struct {
    std::string file;
    int line;
  } cases[] = {
      {"\"zwei worte.txt z\r\n_!\r\n", 1},         {"a.txt \"kurz\r\n_!\r\n", 1},
      {"a.txt a \"Brief an\r\n_!\r\n", 1},         {"a.txt a\r\n_! \"a\r\nText\r\n", 2},
      {"a.txt a\r\n_? a &2 \"x y\r\nText\r\n", 2},
  };
  for (const auto& c : cases) {
    DefinitionRead r(c.file);
    EXPECT_TRUE(Stopped(r.run)) << c.file;
    EXPECT_EQ(r.Messages(), "Fehler in Zeile " + std::to_string(c.line) + " der Definitionsdatei:\n" + message)
        << c.file;
  }
  // In a text line and in a skipped section a quote is only a character.
  DefinitionRead text("a.txt a\r\n_! a\r\n\"offen\r\n_\"x\r\n_% \"y\r\n\"z\r\n");
  // The line _"x is kept as text despite its underscore, and the quotes on and after the _% line
  // neither stop the run nor reach the text.
  EXPECT_FALSE(Stopped(text.run)) << text.Messages();
  EXPECT_EQ(text.Lines(), (std::vector<std::string>{"\"offen", "_\"x"}));
}

// A mode Z run that reads only its macro file, with the given bytes.
struct MacroFileRead {
  // The directory, the mode and the placeholder names are set before ReadMacroFile runs. The file
  // is written under the program's name, "bausatz", in the directory given to the run.
  explicit MacroFileRead(const std::string& bytes) : run(console, 1u << 20) {
    SetProgramDirectory(run, Utf8ToCp437(dir.path()) + "/", "bausatz");
    RunOptions options = Options(run);
    options.mailMode = 'Z';
    SetOptions(run, options);
    UnscrambleText(run, texts::kPlaceholderNames, texts::kPlaceholderNamesKey, ToPlaceholderNames);
    dir.Write("bausatz.MAK", bytes);
    ReadMacroFile(run);
  }
  // Members are built in this order, so the console exists before the run that is constructed with
  // it, and is destroyed after it.
  TempDir dir;
  MemoryConsole console;
  bausatz::Run run;
};

// The header word ends at the closing quote: "Rest" is not part of it.
TEST(QuotedNames, TheMacroFilesHeaderWordMayHoldBlanks) {
  MacroFileRead read("BAUSATZ \"zwei worte.txt\" Rest\r\n%A=b\r\n");
  EXPECT_FALSE(Stopped(read.run)) << read.console.ScreenUtf8();
  EXPECT_EQ(MailHeaderWord(read.run), "ZWEI WORTE.TXT");
}

TEST(QuotedNames, AnUnclosedQuoteInTheHeaderWordIsAnErrorOfTheMacroFile) {
  MacroFileRead read("\r\nBAUSATZ \"zwei worte.txt\r\n%A=b\r\n");
  EXPECT_TRUE(Stopped(read.run));
  EXPECT_NE(read.console.ScreenUtf8().find("Fehler in Zeile 2 der Makrodatei:\n" +
                                           StoredTail(texts::kUnclosedQuote, texts::kUnclosedQuoteKey)),
            std::string::npos)
      << read.console.ScreenUtf8();
}

}  // namespace
}  // namespace bausatz::testing

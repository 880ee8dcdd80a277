// Mail files keep their own encoding: a UTF-8 mail file with its BOM and
// quoted text comes back byte for byte but for the header moved out and
// the text merged in; a CP437 mail file gets "?" for what it cannot hold;
// a macro file in the other encoding is converted on reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

const std::string kDefinitions = "brief.txt b Brief\n_! b\nGrüße an %NAME01 – 5 €\n";
const std::string kQuoted = "> „Hallo“ – 5 € danke\n> zweite Zeile\n";
const std::string kMerged = "Grüße an Jürgen – 5 €\n";
// Appended: one empty line between the quote and the text.
const std::string kAppended = kQuoted + "\n" + kMerged;

int RunMail(TestRun& t, const std::string& mode, const std::string& mail, std::vector<std::string> more = {}) {
  t.dir.Write("test.dat", kDefinitions);
  t.dir.Write("mail.txt", mail);
  std::vector<std::string> args = {"/K", mode + t.dir.File("mail.txt"), t.dir.File("test.dat")};
  args.insert(args.end(), more.begin(), more.end());
  return t.Start(args);
}

TEST(Utf8Mail, QuotedTextStaysByteForByteAndTheMergeIsUtf8) {
  const std::string header = "BAUSATZ brief\n%NAME=Jürgen Müller\n";
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string mode;
    bool prepend;
    std::string mail;
    std::string after;
  };
  const Case cases[] = {
      {"Y", "/Y:", false, header + kQuoted, kAppended},
      {"Y /V", "/Y:", true, header + kQuoted, kMerged + kQuoted},
      {"Y with BOM", "/Y:", false, bom + header + kQuoted, bom + kAppended},
      {"Y /V with BOM", "/Y:", true, bom + header + kQuoted, bom + kMerged + kQuoted},
      {"Z", "/Z:", false, kQuoted, kAppended},
      {"Z /V", "/Z:", true, kQuoted, kMerged + kQuoted},
      {"Z with BOM", "/Z:", false, bom + kQuoted, bom + kAppended},
      {"Z /V with BOM", "/Z:", true, bom + kQuoted, bom + kMerged + kQuoted},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("bausatz.MAK", header);  // for mode Z; mode Y writes its own
    std::vector<std::string> more;
    if (c.prepend) more.push_back("/V");
    EXPECT_EQ(RunMail(t, c.mode, c.mail, more), 0) << c.what;
    EXPECT_EQ(t.dir.Read("mail.txt"), c.after) << c.what;
  }
}

TEST(Utf8Mail, TheMacroFileTakesTheMailFilesEncoding) {
  TestRun t;
  EXPECT_EQ(RunMail(t, "/X:",
                    "\xEF\xBB\xBF"
                    "BAUSATZ brief\n%NAME=Jürgen Müller\nText\n"),
            0);
  EXPECT_EQ(t.dir.Read("bausatz.MAK"),
            "\xEF\xBB\xBF"
            "BAUSATZ brief\r\n%NAME=Jürgen Müller\r\n");
}

TEST(Utf8Mail, ACp437MacroFileIsConvertedOnReading) {
  TestRun t;
  t.dir.Write("bausatz.MAK", "BAUSATZ brief\r\n%NAME=J\x81rgen M\x81ller\r\n");
  EXPECT_EQ(RunMail(t, "/Z:", kQuoted), 0);
  EXPECT_EQ(t.dir.Read("mail.txt"), kAppended);
}

TEST(Utf8Mail, ACp437MailFileGetsQuestionMarksAndTheRunSaysHowMany) {
  TestRun t;
  t.dir.Write("bausatz.MAK", "BAUSATZ brief\r\n%NAME=J\x81rgen\r\n");
  const std::string mail =
      "> Gr\x81\xE1"
      "e\r\n";
  EXPECT_EQ(RunMail(t, "/Z:", mail), 0);
  EXPECT_EQ(t.dir.Read("mail.txt"), mail +
                                        "\r\nGr\x81\xE1"
                                        "e an J\x81rgen ? 5 ?\r\n");
  EXPECT_NE(t.Screen().find("2 Zeichen ohne Entsprechung in CP437 durch \"?\" ersetzt"), std::string::npos)
      << t.Screen();
}

// Every macro of the list is applied, whatever the encodings of the
// definition file and of the values: the list is converted to the run's
// encoding when that is decided, at the first line that holds a name. The
// merge is in the mail file's encoding: in mode Y the header's.
TEST(Utf8Mail, EveryMacroIsAppliedWhenTheValuesAreConverted) {
  const ScopedEnvironment locale("LC_ALL", "C");
  const std::string ascii = "brief.txt b\n_!\n%ANREDE %NAME, %ORT\n";
  const std::string utf8 = "brief.txt b\n_!\n%ANREDE %NAME, %ORT \u2013 Gr\u00FC\u00DFe\n";
  const std::string cp437 = "brief.txt b\n_!\n%ANREDE %NAME, %ORT - " + Cp("Grüße") + "\n";
  const std::string values = "%ANREDE=Sehr geehrte Frau\n%NAME=Müller\n%ORT=Köln\n";
  const std::string valuesAscii = "%ANREDE=Sehr geehrte Frau\n%NAME=Mueller\n%ORT=Koeln\n";
  enum class Bytes { Utf8, Cp437, Ascii };
  struct Case {
    const char* what;
    std::string definitions;
    Bytes values;
    bool forceUtf8;
    Encoding run;
    std::string merged;  // the line the mail file gets, in UTF-8
  };
  const Case cases[] = {
      // A pure ASCII definition file takes the mail file's encoding, else
      // the macro file's (mode Z: the mail file is ASCII), else the locale's.
      {"ASCII definitions, UTF-8 values", ascii, Bytes::Utf8, false, Encoding::Utf8, "Sehr geehrte Frau Müller, Köln"},
      {"ASCII definitions, CP437 values", ascii, Bytes::Cp437, false, Encoding::Cp437,
       "Sehr geehrte Frau Müller, Köln"},
      {"ASCII definitions, ASCII values", ascii, Bytes::Ascii, false, Encoding::Cp437,
       "Sehr geehrte Frau Mueller, Koeln"},
      {"ASCII definitions /U, UTF-8 values", ascii, Bytes::Utf8, true, Encoding::Utf8,
       "Sehr geehrte Frau Müller, Köln"},
      {"ASCII definitions /U, CP437 values", ascii, Bytes::Cp437, true, Encoding::Utf8,
       "Sehr geehrte Frau Müller, Köln"},
      {"UTF-8 definitions, CP437 values", utf8, Bytes::Cp437, false, Encoding::Utf8,
       "Sehr geehrte Frau Müller, Köln – Grüße"},
      {"CP437 definitions, UTF-8 values", cp437, Bytes::Utf8, false, Encoding::Cp437,
       "Sehr geehrte Frau Müller, Köln - Grüße"},
  };
  for (const Case& c : cases) {
    const std::string header = "BAUSATZ b\n" + (c.values == Bytes::Ascii   ? valuesAscii
                                                : c.values == Bytes::Cp437 ? Cp(values)
                                                                           : values);
    for (const char* mode : {"/Y:", "/Z:"}) {
      const bool y = std::string(mode) == "/Y:";
      TestRun t;
      t.dir.Write("a.dat", c.definitions);
      t.dir.Write("bausatz.MAK", header);  // for mode Z; mode Y writes its own
      t.dir.Write("m.txt", (y ? header : "") + "\n> Zitat\n");
      std::vector<std::string> args = {"/K", mode + t.dir.File("m.txt"), t.dir.File("a.dat")};
      if (c.forceUtf8) args.insert(args.begin(), "/U");
      EXPECT_EQ(t.Start(args), 0) << c.what << " " << mode;
      EXPECT_EQ(RunEncoding(t.run), c.run) << c.what << " " << mode;
      const bool mailUtf8 = y && c.values != Bytes::Ascii ? c.values == Bytes::Utf8 : c.run == Encoding::Utf8;
      // In mode Y the empty line behind the header goes with it.
      EXPECT_EQ(t.dir.Read("m.txt"),
                (y ? "" : "\n") + std::string("> Zitat\n\n") + (mailUtf8 ? c.merged : Cp(c.merged)) + "\n")
          << c.what << " " << mode;
    }
  }
}

}  // namespace
}  // namespace bausatz::testing

// The output phase over the output files: the header line on the screen,
// the files rewritten or only emptied, the key waits of /B and /W, the
// screen after each file, and a file that cannot be created.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

const std::string kWait = StoredTail(texts::kKeyWaitPrompt, texts::kKeyWaitPromptKey);

// Positions of the parts in the text, in the order given; npos for a part
// that is missing or out of order.
std::vector<std::size_t> InOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::vector<std::size_t> at;
  std::size_t from = 0;
  for (const std::string& p : parts) {
    std::size_t found = text.find(p, from);
    at.push_back(found);
    if (found == std::string::npos) break;
    from = found + p.size();
  }
  return at;
}

void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::vector<std::size_t> at = InOrder(text, parts);
  for (std::size_t i = 0; i < at.size(); ++i)
    EXPECT_NE(at[i], std::string::npos) << "\"" << parts[i] << "\" missing or out of order in\n" << text;
}

TEST(Produce, HeaderLineNamesTheFileAndItsDescription) {
  TestRun t;
  t.dir.Write("a.txt", "alt\r\nalt\r\n");
  t.dir.Write("test.dat", CrLfLines({"a.txt a Brief an Kunden", "b.txt b", "c.txt", "_! #a", "Raute", "_!", "Text"}));
  t.Key('J');
  t.Start({t.dir.File("test.dat"), "/K"});
  EXPECT_EQ(t.exitCode, 0);
  // A colon when the file's blocks are shown; the abbreviation when there
  // is no description.
  ExpectInOrder(t.Transcript(),
                {"\nDatei \"A.TXT\" (BRIEF AN KUNDEN):\n", "\nDatei \"B.TXT\" (B)\n", "\nDatei \"C.TXT\"\n"});
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({"Raute", "Text"}));  // rewritten, not appended
  EXPECT_EQ(t.dir.Read("b.txt"), CrLfLines({"Text"}));
  EXPECT_EQ(t.dir.Read("c.txt"), CrLfLines({"Text"}));
  EXPECT_EQ(t.Screen().find("Datei \""), std::string::npos) << t.Screen();
}

TEST(Produce, ClearFilesLeavesEveryFileEmpty) {
  TestRun t;
  t.dir.Write("a.txt", "alt\r\n");
  t.dir.Write("test.dat", CrLfLines({"a.txt", "b.txt", "_! #", "Raute", "_? *", "X", "_? *", "Y"}));
  t.Type("L\r");  // in the menu: only empty the files, then start
  t.Start({t.dir.File("test.dat")});
  EXPECT_EQ(t.exitCode, 0);
  ASSERT_TRUE(t.dir.Exists("a.txt"));
  ASSERT_TRUE(t.dir.Exists("b.txt"));
  EXPECT_EQ(t.dir.Read("a.txt"), "");
  EXPECT_EQ(t.dir.Read("b.txt"), "");
  EXPECT_FALSE(t.console.KeysExhausted());  // no block was asked about
}

TEST(Produce, ScreenOnlyWaitsBeforeEachFileAndCreatesNone) {
  TestRun t;
  t.dir.Write("b.txt", "alt\r\n");
  t.dir.Write("test.dat", CrLfLines({"a.txt", "b.txt", "_!", "Text"}));
  t.Type("12");
  t.Start({t.dir.File("test.dat"), "/K", "/B"});
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_FALSE(t.dir.Exists("a.txt"));
  EXPECT_EQ(t.dir.Read("b.txt"), "alt\r\n");
  ExpectInOrder(t.Transcript(), {kWait, "Datei \"A.TXT\":\nText\n", kWait, "Datei \"B.TXT\":\nText\n"});
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_FALSE(t.console.KeysExhausted());
  // Nothing is erased after a file.
  EXPECT_NE(t.Screen().find("Datei \"B.TXT\":\nText"), std::string::npos) << t.Screen();
}

TEST(Produce, AskAllShowsEachFileAndWaitsAfterIt) {
  TestRun t;
  t.dir.Write("test.dat", CrLfLines({"a.txt", "b.txt", "_!", "Zeile", "_? &3", "X", "_?", "X"}));
  t.Type("12");
  t.Start({t.dir.File("test.dat"), "/K", "/W"});
  EXPECT_EQ(t.exitCode, 0);
  ExpectInOrder(t.Transcript(), {"Datei \"A.TXT\":\nZeile\nX\n", kWait, "Datei \"B.TXT\":\nZeile\nX\n", kWait});
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_FALSE(t.console.KeysExhausted());
  EXPECT_EQ(t.dir.Read("a.txt"), CrLfLines({"Zeile", "X"}));
  EXPECT_EQ(t.dir.Read("b.txt"), CrLfLines({"Zeile", "X"}));
  for (const std::string& part : {std::string("Datei \""), std::string("Zeile"), kWait})
    EXPECT_EQ(t.Screen().find(part), std::string::npos) << part << "\n" << t.Screen();
}

TEST(Produce, ScreenIsCleanAfterEachFile) {
  TestRun t;
  t.dir.Write("test.dat",
              CrLfLines({"a.txt", "b.txt", "_! +0 #", "links", "zwei", "_! +20 #", "rechts", "_!", "Ende"}));
  t.Type("JJJJ");
  t.Start({t.dir.File("test.dat"), "/K"});
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_FALSE(t.console.KeysExhausted());
  for (const char* part : {"Datei \"", "links", "rechts", "zwei", "Ende"})
    EXPECT_EQ(t.Screen().find(part), std::string::npos) << part << "\n" << t.Screen();
  EXPECT_EQ(t.dir.Read("b.txt"), CrLfLines({"links               rechts", "zwei", "Ende"}));
}

TEST(Produce, FileThatCannotBeCreatedEndsTheOutput) {
  TestRun t;
  t.dir.Write("test.dat", CrLfLines({"fehlt/a.txt", "b.txt", "_!", "Text"}));
  t.Key(' ');  // read the report
  t.Start({t.dir.File("test.dat"), "/K"});
  EXPECT_EQ(t.exitCode, 1);
  EXPECT_NE(t.Transcript().find("Datei \"fehlt/a.txt\""), std::string::npos) << t.Transcript();
  EXPECT_FALSE(t.dir.Exists("b.txt"));
  EXPECT_FALSE(t.console.KeysExhausted());
}

}  // namespace
}  // namespace bausatz::testing

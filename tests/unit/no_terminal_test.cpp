// Runs without a terminal: a run that would have to ask stops before it
// writes anything; a run that needs no answer works, and its waits for a
// key simply go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal.h"
#include "support/test_run.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// The message's last line, and the key prompt, as the screen shows them.
std::string NoTerminalMessage() { return StoredTail(texts::kNoTerminal, texts::kNoTerminalKey); }
std::string KeyWait() { return StoredTail(texts::kKeyWaitPrompt, texts::kKeyWaitPromptKey); }

// Each case adds one possible source of questions to the same two-file header. A run that has to
// ask ends with 1 and the message, and touches neither output file; the others end with 0 and
// produce b.txt.
TEST(NoTerminal, ARunThatWouldAskStopsBeforeAnyFileIsWritten) {
  const struct {
    const char* what;
    std::string sections;  // after the header lines a.txt a, b.txt b
    std::vector<std::string> args;
    // By the cases, /A settles a * block but not a # alternative, and /K passes the menu by unless
    // /S calls for it.
    bool asks;
  } cases[] = {
      {"a # block", "_! a\r\nA\r\n_! # b\r\nB\r\n", {"/K"}, true},
      {"a * block", "_! a\r\nA\r\n_! * b\r\nB\r\n", {"/K"}, true},
      {"a * block with /A", "_! a\r\nA\r\n_! * b\r\nB\r\n", {"/K", "/A"}, false},
      {"a # alternative", "_? a\r\nA1\r\n_? # a\r\nA2\r\n_! b\r\nB\r\n", {"/K"}, true},
      {"a # alternative with /A", "_? a\r\nA1\r\n_? # a\r\nA2\r\n_! b\r\nB\r\n", {"/K", "/A"}, true},
      {"the menu", "_! a\r\nA\r\n_! b\r\nB\r\n", {}, true},
      {"the menu of /S", "_! a\r\nA\r\n_! b\r\nB\r\n", {"/K", "/S"}, true},
      {"a # block without lines never asks", "_! a\r\nA\r\n_! # b\r\n_! b\r\nB\r\n", {"/K"}, false},
      {"no question", "_! a\r\nA\r\n_! b\r\nB\r\n", {"/K"}, false},
      {"waits for a key of /W go on", "_! a\r\nA\r\n_! b\r\nB\r\n", {"/K", "/W"}, false},
  };
  for (const auto& c : cases) {
    TestRun t;
    t.console.WithoutTerminal();
    // The old a.txt makes a write visible. In the first two cases only b.txt raises a question, so
    // an unchanged a.txt shows that the run stopped before its first output file, not just on
    // reaching the question.
    t.dir.Write("a.txt", "Alt\r\n");
    t.dir.Write("test.dat", "a.txt a\r\nb.txt b\r\n" + c.sections);
    std::vector<std::string> args = c.args;
    args.push_back(t.dir.File("test.dat"));
    int code = t.Start(args);
    EXPECT_EQ(t.Transcript().find(KeyWait()), std::string::npos) << c.what;
    if (c.asks) {
      EXPECT_EQ(code, 1) << c.what;
      EXPECT_NE(t.Screen().find(NoTerminalMessage()), std::string::npos) << c.what << "\n" << t.Screen();
      EXPECT_EQ(t.dir.Read("a.txt"), "Alt\r\n") << c.what;
      EXPECT_FALSE(t.dir.Exists("b.txt")) << c.what;
    } else {
      EXPECT_EQ(code, 0) << c.what << "\n" << t.Screen();
      EXPECT_EQ(t.Screen().find(NoTerminalMessage()), std::string::npos) << c.what;
      EXPECT_TRUE(t.dir.Exists("b.txt")) << c.what;
    }
  }
}

// The # block belongs to b.txt alone, so the word A, which selects abbreviation a despite the
// different case, leaves nothing to ask.
TEST(NoTerminal, OnlyTheFileTheMailFileNamesIsLookedAt) {
  const struct {
    const char* word;
    bool asks;
  } cases[] = {{"A", false}, {"B", true}, {"C", true}};  // C names none: the menu is due
  for (const auto& c : cases) {
    TestRun t;
    t.console.WithoutTerminal();
    const std::string mail = std::string("BAUSATZ ") + c.word + "\r\n\r\nAlt\r\n";
    t.dir.Write("post.txt", mail);
    t.dir.Write("test.dat", "a.txt a\r\nb.txt b\r\n_! a\r\nA\r\n_! # b\r\nB\r\n");
    // /K does not spare the word C the menu, because the mail header names a file that the
    // definitions lack.
    int code = t.Start({"/K", "/Y:" + t.dir.File("post.txt"), t.dir.File("test.dat")});
    EXPECT_EQ(code, c.asks ? 1 : 0) << c.word << "\n" << t.Screen();
    // The macro file and the mail file change only when the run goes
    // through.
    EXPECT_EQ(t.dir.Exists("bausatz.MAK"), !c.asks) << c.word;
    if (!c.asks) {
      // Only the header line moves over, without the empty line that ended it.
      EXPECT_EQ(t.dir.Read("bausatz.MAK"), std::string("BAUSATZ ") + c.word + "\r\n") << c.word;
    }
    // For A, the header, an empty line and Alt become Alt, an empty line and A: the old separator
    // goes with the header, and a new one precedes the appended text.
    EXPECT_EQ(t.dir.Read("post.txt"), c.asks ? mail : "Alt\r\n\r\nA\r\n") << c.word;
    EXPECT_EQ(t.Screen().find(NoTerminalMessage()) != std::string::npos, c.asks) << c.word;
  }
}

TEST(NoTerminal, AMissingDefinitionFileIsReportedWithoutAKeyWait) {
  TestRun t;
  t.console.WithoutTerminal();
  ::testing::internal::CaptureStdout();  // the help
  EXPECT_EQ(t.Start({t.dir.File("fehlt.dat")}), 1);
  ::testing::internal::GetCapturedStdout();
  std::string shown = t.Transcript();
  // Without line breaks the phrase is found even where the screen wrapped the message inside it.
  std::erase(shown, '\n');
  EXPECT_NE(shown.find("nicht gefunden!"), std::string::npos);
  EXPECT_EQ(t.Transcript().find(KeyWait()), std::string::npos);
}

TEST(NoTerminal, ScreenLinesOnStandardErrorAreWrittenWhole) {
  // Rows have 80 columns: 200 letters must not be split, exactly 80 must not gain an empty line,
  // and the empty line after 79 must survive.
  const struct {
    std::string written;
    std::string onStandardError;
  } cases[] = {
      {std::string(200, 'x') + "\r\nkurz\r\n", std::string(200, 'x') + "\nkurz\n"},
      {std::string(80, 'y') + "\r\n", std::string(80, 'y') + "\n"},
      {std::string(79, 'z') + "\r\n\r\n", std::string(79, 'z') + "\n\n"},
      {"DOS-Fehler #2: Definitionsdatei \"" + std::string(70, 'N') + "\" nicht gefunden!\r\n",
       "DOS-Fehler #2: Definitionsdatei \"" + std::string(70, 'N') + "\" nicht gefunden!\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    {
      // The console lives only in this scope, so whatever it writes on destruction is captured
      // too.
      StreamConsole stream;
      stream.Write(c.written);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.onStandardError);
  }
  // A glyph in the last column and then a line end: one line.
  ::testing::internal::CaptureStderr();
  {
    StreamConsole stream;
    stream.Write(std::string(79, 'a'));
    // This fills column 80 after the 79 letters; the line end that follows must close this row,
    // not add an empty one.
    stream.PutCell('b');
    stream.Write("\r\nc\r\n");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(79, 'a') + "b\nc\n");
}

}  // namespace
}  // namespace bausatz::testing

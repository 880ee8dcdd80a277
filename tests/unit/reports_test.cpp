// Error reports in their two forms, the failures of opening a file, the
// memory guard and the end of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/run.h"
#include "support/test_run.h"
#include "support/test_system.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {
namespace {

// Puts the stored prompt on a console of its own and reads it back from row 1, so the tests
// compare with the stored text and not with a copy of it.
std::string KeyWaitPrompt() {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  UnscrambleText(run, texts::kKeyWaitPrompt, texts::kKeyWaitPromptKey, ToConsoleText);
  return console.RowUtf8(1);
}

// A bare run on the in-memory screen, no start-up.
struct Bare {
  explicit Bare(std::uint64_t budget = 1u << 20) : run(console, budget) {}
  // The console must stay declared before the run: members are built in this order, and the run is
  // given the console.
  MemoryConsole console;
  bausatz::Run run;
};

struct ReportCase {
  int code;
  // Sixteen bits wide, which is why 65535 is the largest line number tried.
  std::uint16_t lineNo;
  std::string text;
  std::string screen;  // UTF-8
  int cursorRow;       // where the cursor is left, at column cursorCol
  int cursorCol;
};

TEST(FrameReportError, WritesTheLineNumberedOrTheSystemForm) {
  // Code -1 names the definition file, -2 and -3 the macro file. A positive code takes the system
  // form, which leaves out the line number: the 7 appears nowhere. An empty text adds no second
  // line, so the cursor stops in row 2 instead of 3.
  const ReportCase cases[] = {
      {-1, 12, "x", "Fehler in Zeile 12 der Definitionsdatei:\nx", 3, 1},
      {-2, 12, "", "Fehler in Zeile 12 der Makrodatei:", 2, 1},
      {-3, 0, "y", "Fehler in Zeile 0 der Makrodatei:\ny", 3, 1},
      {-1, 65535, "z", "Fehler in Zeile 65535 der Definitionsdatei:\nz", 3, 1},
      {2, 7, "Text", "DOS-Fehler #2 (nicht vorhanden): Text", 2, 1},
  };
  for (const ReportCase& c : cases) {
    Bare b;
    SetLineNumber(b.run, c.lineNo);
    ReportError(b.run, c.code, Cp(c.text));
    EXPECT_EQ(b.console.ScreenUtf8(), c.screen) << c.code;
    EXPECT_EQ(b.console.WhereY(), c.cursorRow) << c.code;
    EXPECT_EQ(b.console.WhereX(), c.cursorCol) << c.code;
    EXPECT_TRUE(Stopped(b.run));
    // No key was queued, so a wait would have run the console out of keys.
    EXPECT_FALSE(b.console.KeysExhausted()) << "no key wait";
  }
}

TEST(FrameReportError, NeverClearsTheStopFlagAndNeverEndsTheRun) {
  Bare b;
  ReportError(b.run, -1, "a");
  // The second report goes below the first without clearing the screen, and control comes back
  // here both times. Ending the run is left to the caller, who looks at the stop flag.
  ReportError(b.run, 5, "b");
  EXPECT_TRUE(Stopped(b.run));
  // 5 is EIO on POSIX, ERROR_ACCESS_DENIED on Windows.
#ifdef _WIN32
  const std::string reason = "keine Berechtigung";
#else
  const std::string reason = "Ein-/Ausgabefehler";
#endif
  // The line number is 0 because nothing has set it in this fresh run.
  EXPECT_EQ(b.console.ScreenUtf8(), "Fehler in Zeile 0 der Definitionsdatei:\na\nDOS-Fehler #5 (" + reason + "): b");
}

struct OpenFailureCase {
  const char* what;
  std::string name;  // inside the temporary directory
  int error;
  std::string reason;  // the words the report adds
  // The ending depends on the kind of failure: "nicht gefunden!" where the path leads nowhere,
  // "kann nicht gelesen werden!" where something stands at the name.
  std::string ending;  // of the message
};

TEST(FrameOpenInputFile, FailureIsReportedWithTheNameThenWaitsForAKey) {
  TempDir dir;
  dir.Write("verzeichnis.txt", "");
  std::filesystem::create_directory(dir.File("ordner"));
  // The system's numbers: errno values on POSIX, Win32 codes on Windows.
#ifdef _WIN32
  const OpenFailureCase cases[] = {
      {"missing file", "MAIL.TXT", 2, "nicht vorhanden", "nicht gefunden!"},
      {"missing directory", "fehlt/MAIL.TXT", 3, "Pfad nicht vorhanden", "nicht gefunden!"},
      // Not missing: it cannot be read.
      {"a directory", "ordner", 336, "ist ein Verzeichnis", "kann nicht gelesen werden!"},
      {"below a file", "verzeichnis.txt/MAIL.TXT", 3, "Pfad nicht vorhanden", "nicht gefunden!"},
  };
#else
  // On Linux 2 is ENOENT, for a missing file and a missing directory alike, 20 is ENOTDIR and 21
  // is EISDIR. Only the last says that the name exists, so it alone gets the other ending.
  const OpenFailureCase cases[] = {
      {"missing file", "MAIL.TXT", 2, "nicht vorhanden", "nicht gefunden!"},
      {"missing directory", "fehlt/MAIL.TXT", 2, "nicht vorhanden", "nicht gefunden!"},
      // Not missing: it cannot be read.
      {"a directory", "ordner", 21, "ist ein Verzeichnis", "kann nicht gelesen werden!"},
      {"below a file", "verzeichnis.txt/MAIL.TXT", 20, "kein Verzeichnis", "nicht gefunden!"},
  };
#endif
  for (const OpenFailureCase& c : cases) {
    Bare b;
    // One key is queued for the wait after the report; that none is left below shows that the wait
    // took it.
    b.console.PushKeys("x");
    std::string name = Cp(dir.File(c.name));
    EXPECT_FALSE(OpenInputFile(b.run, name, "Mail-Datei")) << c.what;
    EXPECT_EQ(LastIoResult(b.run), c.error) << c.what;
    EXPECT_TRUE(Stopped(b.run));
    std::string message =
        "DOS-Fehler #" + std::to_string(c.error) + " (" + c.reason + "): Mail-Datei \"" + Utf(name) + "\" " + c.ending;
    std::string written = b.console.Transcript();
    // The temporary path has no fixed length, so line breaks may fall anywhere in the message.
    // Without them the whole text can be compared at once.
    std::erase(written, '\n');
    EXPECT_EQ(written, message + KeyWaitPrompt()) << c.what;
    EXPECT_EQ(b.console.KeysLeft(), 0u) << "the key was taken";
    // The prompt has vanished; the message stays.
    int row = b.console.WhereY();
    EXPECT_EQ(b.console.RowUtf8(row), "");
    EXPECT_EQ(b.console.WhereX(), 1);
    EXPECT_FALSE(b.console.RowUtf8(row - 1).empty());
  }
}

TEST(FrameOpenInputFile, WithoutDescriptionFailsSilently) {
  TempDir dir;
  Bare b;
  // An empty description asks for silence: the error number is kept for the caller, but there is
  // no message, no key wait and no stop flag.
  EXPECT_FALSE(OpenInputFile(b.run, dir.File("fehlt.txt"), ""));
  EXPECT_EQ(LastIoResult(b.run), 2);
  EXPECT_FALSE(Stopped(b.run));
  EXPECT_EQ(b.console.Transcript(), "");
}

TEST(FrameOpenInputFile, SuccessReadsFromTheStart) {
  TempDir dir;
  dir.Write("da.txt", "eins\r\nzwei\r\n");
  Bare b;
  // A stale error is planted first, so the 0 below must come from the successful open.
  SetLastIoResult(b.run, 99);
  ASSERT_TRUE(OpenInputFile(b.run, dir.File("da.txt"), "Makrodatei"));
  EXPECT_EQ(LastIoResult(b.run), 0);
  Str255 line;
  ASSERT_TRUE(InputFile(b.run).ReadLine(line));
  // The line comes without its CR LF, and it is the first one, so opening has used up nothing.
  EXPECT_EQ(line.str(), "eins");
  CloseInputFile(b.run);
  EXPECT_FALSE(Stopped(b.run));
}

TEST(FrameOpenInputFile, NameAndDescriptionAreShownWhole) {
  TempDir dir;
  Bare b;
  // With 100 and 90 characters the two parts exceed an 80-column row together. The search runs on
  // to "nicht" behind the closing quote, so neither part may be cut.
  std::string name = dir.File(std::string(100, 'n'));
  std::string description(90, 'd');
  OpenInputFile(b.run, name, description);
  std::string written = b.console.Transcript();
  std::erase(written, '\n');
  EXPECT_NE(written.find(description + " \"" + name + "\" nicht"), std::string::npos) << written;
}

TEST(FrameOpenOutputFile, FailureIsReportedWithTheNameThenWaitsForAKey) {
  TempDir dir;
  Bare b;
  b.console.PushKeys("x");
  std::string name = dir.File("fehlt/AUS.TXT");
  OpenOutputFile(b.run, name);
  // Number and wording differ between the systems, so both come from the shared constants.
  EXPECT_EQ(LastIoResult(b.run), kMissingDirectoryError);
  EXPECT_TRUE(Stopped(b.run));
  std::string written = b.console.Transcript();
  std::erase(written, '\n');
  EXPECT_EQ(written, std::string(kMissingDirectoryReport) + ": Datei \"" + name + "\" kann nicht geöffnet werden!" +
                         KeyWaitPrompt());
  EXPECT_EQ(b.console.KeysLeft(), 0u);
}

TEST(FrameOpenInputFile, MissingMailFileEndsTheRunAfterTheKeyWait) {
  TestRun t;
  t.dir.Write("bausatz.DAT", "brief.txt b Brief\r\n_!\r\nHallo\r\n");
  t.Type("x");
  // The result is the exit code of the whole run: the open fails, the report waits for the key,
  // and only then does the run end with 1.
  EXPECT_EQ(t.Start({"/y:" + t.dir.File("mail.txt"), "/K"}), 1);
  std::string written = t.Transcript();
  std::erase(written, '\n');
  std::string message =
      "DOS-Fehler #2 (nicht vorhanden): Mail-Datei \"" + t.dir.File("mail.txt") + "\" nicht gefunden!";
  EXPECT_NE(written.find(message + KeyWaitPrompt()), std::string::npos) << t.Screen();
  EXPECT_EQ(t.console.KeysLeft(), 0u);
  EXPECT_FALSE(t.dir.Exists("brief.txt")) << "the definition file is not read";
}

TEST(FrameEnsureMemory, StopsWhenTheFreeMemoryIsNotLargerThanTheRequest) {
  Bare b(1000);
  MemoryOf(b.run).Allocate(100, 1);  // 900 left
  // The limit is strict: with 900 bytes free, 899 pass and HaltCode gives -1 for a run that was
  // not ended, while 900 itself already ends it with 1. So at least one byte stays free.
  EXPECT_EQ(HaltCode(b.run, [&] { MemoryOf(b.run).Reserve(899); }), -1);
  EXPECT_EQ(b.console.Transcript(), "");
  // The key is queued only to show that it is still there afterwards.
  b.console.PushKeys("x");
  EXPECT_EQ(HaltCode(b.run, [&] { MemoryOf(b.run).Reserve(900); }), 1);
  EXPECT_EQ(b.console.ScreenUtf8(), "Zu wenig Speicher!");
  EXPECT_EQ(b.console.KeysLeft(), 1u) << "no key wait";
}

TEST(FrameEnsureMemory, LargeDefinitionFileEndsTheRunAtOnce) {
  TestRun t(25, 2000);
  std::string definition = "brief.txt b Brief\r\n_!\r\n";
  // Each line has at least 22 characters, 4400 in all, which cannot fit into the 2000 given to the
  // run.
  for (int i = 0; i < 200; ++i) definition += "Zeile " + std::to_string(i) + " mit etwas Text\r\n";
  t.dir.Write("brief.dat", definition);
  t.Type("x");
  EXPECT_EQ(t.Start({t.dir.File("brief.dat"), "/K"}), 1);
  EXPECT_NE(t.Screen().find("Zu wenig Speicher!"), std::string::npos) << t.Screen();
  EXPECT_EQ(t.console.KeysLeft(), 1u) << "no key wait";
  EXPECT_FALSE(t.dir.Exists("brief.txt"));
  EXPECT_TRUE(t.console.CursorVisible()) << "the cursor is restored";
}

TEST(FrameHaltProgram, RestoresCursorAndAttributeAndEndsWithTheCode) {
  for (int code : {0, 1}) {
    Bare b;
    // Cursor and attribute are changed first, since otherwise the checks below would pass without
    // anything being restored.
    b.console.ShowCursor(false);
    SetTextAttr(b.run, 0x70);
    // HaltCode catches the end of the run, so the test goes on and can look at the console
    // afterwards.
    EXPECT_EQ(HaltCode([&] { HaltProgram(b.run, code); }), code);
    EXPECT_TRUE(b.console.CursorVisible());
    EXPECT_EQ(b.console.Attr(), b.console.StartAttr());
  }
}

}  // namespace
}  // namespace bausatz::testing

// Whole runs under faults, for output files, the macro file and the mail
// file: killed half-way, a full file system, a file size limit, a
// read-only directory, a mail file that becomes unreadable.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/fault_helpers.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Lines of 99 characters with CR LF, numbered so that no two are alike.
std::string Body(int lines, const std::string& lead = "Zeile ") {
  // With CR LF a line takes 101 bytes, so Body(1000) makes 101,000 bytes and Body(30000)
  // 3,030,000. The tests choose their sizes and limits by these numbers.
  std::string body;
  for (int i = 0; i < lines; ++i) {
    std::string line = lead + std::to_string(i) + " ";
    line.resize(99, 'k');
    body += line + "\r\n";
  }
  return body;
}

// Takes out the line feeds, so that a message is found in one piece even where the transcript
// breaks it.
std::string Flat(const std::string& transcript) {
  std::string text = transcript;
  std::erase(text, '\n');
  return text;
}

// The run in a child process: arguments in UTF-8, the directory of the
// run as the current one; the screen goes to screenFile when one is given.
int RunInChild(TestRun& t, const std::vector<std::string>& args, const std::string& screenFile = {}) {
  int code = t.Start(args);
  // What the child changes in its copy of t is lost to the parent, which gets only the exit code.
  // The screen therefore goes through a file, written once the run is over.
  if (!screenFile.empty()) std::ofstream(screenFile, std::ios::binary) << t.Transcript();
  return code;
}

// --- killed half-way -----------------------------------------------------

// The size of the largest file without a name that the process has open
// (a new file being written), -1 while there is none.
long UnnamedProgress(pid_t pid) {
  long size = -1;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  DIR* d = opendir(fds.c_str());
  if (d == nullptr) return size;
  while (dirent* e = readdir(d)) {
    struct stat st {};
    // stat follows the descriptor's link to the open file itself. A link count of 0 means that no
    // directory names it; pipes and devices drop out by S_ISREG.
    if (stat((fds + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0)
      size = std::max(size, static_cast<long>(st.st_size));
  }
  closedir(d);
  return size;
}

// A run that writes a few megabytes, killed when the file written beside
// its target has reached a size: the target then holds its old or its
// complete new contents.
class KilledRun : public ::testing::Test {
 protected:
  // Sets the directory back before each run: leftovers under the temporary prefix go, and the
  // files in before get their old bytes. A file in neither group stays as the last run left it.
  // The caller has to wait for the returned child.
  pid_t Start(const std::vector<std::string>& args) {
    for (const std::string& name : Files(dir.path()))
      if (name.rfind(tempPrefix, 0) == 0) fs::remove(dir.File(name));  // left by the last SIGKILL
    for (const auto& [name, bytes] : before) dir.Write(name, bytes);
    pid_t pid = fork();
    if (pid == 0) {
      MemoryConsole console;
      bausatz::Run run(console, 256u << 20);
      SetProgramPath(run, dir.File("bausatz"));
      FixClock(run, FixedClock());
      std::vector<std::string> converted;
      for (const std::string& a : args) converted.push_back(Utf8ToCp437(a));
      fs::current_path(dir.path());
      // _exit ends the child without the exit handlers and stream flushes it inherited from the
      // test process.
      _exit(RunProgram(run, converted));
    }
    return pid;
  }

  // How far the writing has come: the largest file whose name begins with
  // the temporary file's prefix or with one of the growing names (a target
  // that would be written in place), or that the child writes without a
  // name; -1 while there is none.
  long Progress(pid_t pid) const {
    // A growing name counts from the start with its old size, such as 1,010 bytes for Body(10).
    // That is far below 65,536, so the larger sizes are reached only by new writing.
    long size = UnnamedProgress(pid);
    for (const std::string& name : Files(dir.path())) {
      bool watched = name.rfind(tempPrefix, 0) == 0;
      for (const std::string& g : growing) watched = watched || name == g;
      struct stat st {};
      // A temporary file may be gone between the listing and stat; a failed stat simply leaves the
      // size as it was.
      if (watched && stat(dir.File(name).c_str(), &st) == 0) size = std::max(size, static_cast<long>(st.st_size));
    }
    return size;
  }

  // Kills the child once the writing has come to the size (-1: at once; 0:
  // once a file is begun), unless it ends before.
  void KillAt(pid_t pid, long size) {
    timespec pause{0, 50000};
    // Looks every 50 microseconds. A size of -1 skips the loop and kills the child straight away.
    while (size >= 0 && Progress(pid) < size) {
      // This wait also reaps a child that has ended, so the function has to return here: its pid
      // may no longer be signalled or waited for.
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      nanosleep(&pause, nullptr);
    }
    kill(pid, SIGKILL);
    // Only after this wait is the child surely gone, and the files can be read without a writer
    // behind them.
    waitpid(pid, nullptr, 0);
  }

  // Runs once to the end for the new contents, then kills runs at several
  // moments; each watched file is old or new after every one.
  void Check(const std::vector<std::string>& args, const std::vector<std::string>& watched) {
    pid_t pid = Start(args);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> after;
    for (const std::string& name : watched) {
      after.push_back(dir.Read(name));
      // If the run left the file unchanged, "old or new" would hold for anything. Watched names
      // have to be keys of before, because the lookup would otherwise add an empty file that the
      // next Start writes.
      ASSERT_NE(after.back(), before[name]) << name;
    }
    // From at once, over 64 KiB, 1 MiB and 2 MiB, to 1 GiB. The last is never reached with about 3
    // MB of text, so that run ends by itself and must leave the new contents.
    for (long size : {-1L, 0L, 1L << 16, 1L << 20, 2L << 20, 1L << 30}) {
      KillAt(Start(args), size);
      for (std::size_t i = 0; i < watched.size(); ++i) {
        std::string now = dir.Read(watched[i]);
        EXPECT_TRUE(now == before[watched[i]] || now == after[i])
            << watched[i] << " killed at " << size << " bytes: " << now.size() << " bytes";
      }
    }
  }

  TempDir dir;
  std::map<std::string, std::string> before;  // the files as each run finds them
  std::string tempPrefix;
  std::vector<std::string> growing;  // small before the run, large after it
};

TEST_F(KilledRun, AnOutputFileIsOldOrNew) {
  // The definitions are not in before: they are written once and serve all runs. Their 3,030,000
  // bytes of text carry the output past the 2 MiB mark.
  dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\n" + Body(30000));
  before["brief.txt"] = Body(10, "alt ");
  tempPrefix = ".brief.txt.";
  growing = {"brief.txt"};
  Check({"/K", dir.File("texte.dat")}, {"brief.txt"});
}

TEST_F(KilledRun, ANewOutputFileIsCompleteOrNotThere) {
  dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\n" + Body(30000));
  tempPrefix = ".brief.txt.";
  const std::vector<std::string> args = {"/K", dir.File("texte.dat")};
  pid_t pid = Start(args);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string complete = dir.Read("brief.txt");
  ASSERT_GT(complete.size(), 2u << 20);
  for (long size : {-1L, 0L, 1L << 16, 1L << 20, 2L << 20, 1L << 30}) {
    // Start restores only what is in before, which is empty here, so the file of the last run is
    // removed by hand.
    fs::remove(dir.File("brief.txt"));
    KillAt(Start(args), size);
    bool there = dir.Exists("brief.txt");
    if (there) {
      EXPECT_EQ(dir.Read("brief.txt"), complete) << "killed at " << size;
    }
    // Stricter than Check: after a kill the directory may not even hold a file with the temporary
    // prefix. Without brief.txt only the definitions are left.
    const Names left = there ? Names{"brief.txt", "texte.dat"} : Names{"texte.dat"};
    EXPECT_EQ(Files(dir.path()), left) << "killed at " << size;
  }
}

TEST_F(KilledRun, TheMacroFileAndTheMailFileAreOldOrNewInModeX) {
  std::string header = "BAUSATZ b\r\n";
  // A definition takes 96 to 100 bytes, which makes almost 3 MB for the macro file, enough to pass
  // the 2 MiB mark.
  for (int i = 0; i < 30000; ++i) header += "%M" + std::to_string(i) + "=" + std::string(90, 'w') + "\r\n";
  dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief\r\n");
  before["bausatz.MAK"] = "BAUSATZ b\r\n%NAME=Eva\r\n";
  before["mail.txt"] = header + "\r\n" + Body(10000);
  tempPrefix = ".bausatz.MAK.";
  // The mail file is not listed as growing: it begins with about 4 MB and would count as having
  // reached every size up to 2 MiB at once.
  growing = {"bausatz.MAK"};
  Check({"/K", "/X:" + dir.File("mail.txt"), dir.File("texte.dat")}, {"bausatz.MAK", "mail.txt"});
}

TEST_F(KilledRun, TheMailFileIsOldOrNewInModeY) {
  dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n" + Body(30000));
  before["bausatz.MAK"] = "BAUSATZ b\r\n%NAME=Eva\r\n";
  before["mail.txt"] = "BAUSATZ b\r\n%NAME=Hans\r\n\r\n" + Body(10000);
  tempPrefix = "bausatz.TMP";
  // One round repeats /K, which adds no new switch, and the other adds /V. Start restores both
  // files in before, so the second round begins like the first.
  for (const char* order : {"/K", "/V"}) {
    SCOPED_TRACE(order);
    Check({"/K", order, "/Y:" + dir.File("mail.txt"), dir.File("texte.dat")}, {"mail.txt"});
  }
}

// --- a full file system, a file size limit ---------------------------------

class FullFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    mountPoint = t.dir.File("voll");
    std::string why;
    // Where no file system can be mounted the tests are skipped. TearDown still runs then, and
    // mounted, still false, keeps it from unmounting.
    if (!MountSmallFileSystem(mountPoint, "64k", why)) GTEST_SKIP() << why;
    mounted = true;
  }
  void TearDown() override {
    if (mounted) UnmountSmallFileSystem(mountPoint);
  }

  TestRun t;
  std::string mountPoint;
  bool mounted = false;
};

TEST_F(FullFileSystem, AnOutputFileKeepsItsOldContents) {
  const std::string old = Body(400, "alt ");  // 40 KiB: no room for 100 KiB beside them
  t.dir.Write("voll/brief.txt", old);
  t.dir.Write("texte.dat", "voll/brief.txt b Brief\r\n_!\r\n" + Body(1000));
  EXPECT_EQ(t.Start({"/K", t.dir.File("texte.dat")}), 1) << t.Screen();
  EXPECT_NE(Flat(t.Transcript())
                .find("DOS-Fehler #28 (kein Platz auf dem Datenträger): Datei \"voll/brief.txt\" kann nicht "
                      "geschrieben werden!"),
            std::string::npos)
      << t.Transcript();
  EXPECT_EQ(t.dir.Read("voll/brief.txt"), old);
  // No half-written file may stay behind and take up the little room there is.
  EXPECT_EQ(Files(mountPoint), Names{"brief.txt"});
}

TEST_F(FullFileSystem, TheMacroFileKeepsItsOldContents) {
  const std::string old = "BAUSATZ b\r\n%NAME=Eva\r\n";
  t.dir.Write("voll/bausatz.MAK", old);
  // Puts only the macro file on the small file system; mail and definitions stay outside. The
  // 1,000 definitions come to about 98,000 bytes, more than the 65,536 it can hold.
  SetProgramPath(t.run, mountPoint + "/bausatz");
  std::string header = "BAUSATZ b\r\n";
  for (int i = 0; i < 1000; ++i) header += "%M" + std::to_string(i) + "=" + std::string(90, 'w') + "\r\n";
  const std::string mail = header + "\r\nHallo\r\n";
  t.dir.Write("mail.txt", mail);
  t.dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief\r\n");
  EXPECT_EQ(t.Start({"/K", "/X:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 1) << t.Screen();
  EXPECT_NE(Flat(t.Transcript())
                .find("DOS-Fehler #28 (kein Platz auf dem Datenträger): Datei \"" + mountPoint + "/bausatz.MAK\""),
            std::string::npos)
      << t.Transcript();
  EXPECT_EQ(t.dir.Read("voll/bausatz.MAK"), old);
  // The mail file keeps its header: the definitions must not be taken out of it when they could
  // not be stored in the macro file.
  EXPECT_EQ(t.dir.Read("mail.txt"), mail);
  EXPECT_EQ(Files(mountPoint), Names{"bausatz.MAK"});
  EXPECT_EQ(Files(t.dir.path()), (Names{"mail.txt", "texte.dat", "voll"}));
}

// The same with a file size limit (SIGXFSZ ignored, so that the write
// reports EFBIG), which needs no mount.
TEST(FileSizeLimit, FilesKeepTheirOldContentsAndNoTemporaryFileIsLeft) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // message is the file name expected in the error text; empty stands for bausatz.TMP, the file
    // that the mail modes write first.
    std::string target, old, message;
  };
  // The text of 101,000 bytes goes beyond the limit of 50,000 set below, while the old contents of
  // about 10,100 bytes stay under it.
  const std::string definitions = "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n" + Body(1000);
  const Case cases[] = {
      {"output file", {"/K", "texte.dat"}, "brief.txt", Body(100, "alt "), "brief.txt"},
      {"mail file, mode Z", {"/K", "/Z:mail.txt", "texte.dat"}, "mail.txt", Body(100, "alt "), ""},
      {"mail file, mode Z /V", {"/K", "/V", "/Z:mail.txt", "texte.dat"}, "mail.txt", Body(100, "alt "), ""},
      {"mail file, mode Y",
       {"/K", "/Y:mail.txt", "texte.dat"},
       "mail.txt",
       "BAUSATZ b\r\n%NAME=Hans\r\n\r\n" + Body(100, "alt "),
       ""},
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("texte.dat", definitions);
    t.dir.Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
    t.dir.Write(c.target, c.old);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "texte.dat" ? t.dir.File(a) : a);
    const std::string screen = t.dir.File("screen.log");
    // The limit and the ignored signal belong to the child alone. Lowered for the test process,
    // they would hold for all later tests, and a lowered hard limit cannot be raised again without
    // privilege.
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{50000, 50000};
      setrlimit(RLIMIT_FSIZE, &limit);
      _exit(RunInChild(t, args, screen));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ": " << status;
    std::string shown = Flat(t.dir.Read("screen.log"));
    std::string name = c.message.empty() ? "bausatz.TMP" : c.message;
    EXPECT_NE(shown.find("DOS-Fehler #27 (Datei zu groß): Datei \"" + name + "\" kann nicht geschrieben werden!"),
              std::string::npos)
        << c.what << ": " << shown;
    EXPECT_EQ(t.dir.Read(c.target), c.old) << c.what;
    // Neither bausatz.TMP nor another temporary file is left, and in the mail cases no brief.txt
    // appears either. The target stands second because both possible names sort there.
    EXPECT_EQ(Files(t.dir.path()), (Names{"bausatz.MAK", c.target, "screen.log", "texte.dat"})) << c.what;
  }
}

// --- a read-only directory ------------------------------------------------

// The run's directory belongs to root and nobody may not write to it; the
// files in it nobody may write. The runs are nobody's, with a $TMPDIR of
// their own.
class ReadOnlyRunDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(geteuid(), 0u) << "the tests run as root";
    fs::create_directory(t.dir.File("tmp"));
    // Others may enter and read the directory but not create, rename or remove names in it. The
    // tmp directory below is open to everyone, with the sticky bit.
    ASSERT_EQ(chmod(t.dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(t.dir.File("tmp").c_str(), 01777), 0);
    setenv("TMPDIR", t.dir.File("tmp").c_str(), 1);
    // The user cannot write the program's directory, which would make the
    // configuration directory the data directory: the macro file stays here.
    setenv("BAUSATZ_DIR", t.dir.path().c_str(), 1);
    Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n");
    Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    unsetenv("BAUSATZ_DIR");
  }

  void Write(const std::string& name, const std::string& bytes) {
    t.dir.Write(name, bytes);
    // Anyone may change the bytes of the file, though not its entry in the directory. Writing in
    // place is thus the only way left to the run.
    chmod(t.dir.File(name).c_str(), 0666);
  }

  int Run(const std::vector<std::string>& args) {
    // The screen file has to be in tmp, the one place where nobody can create it. It is removed
    // after reading, so that a listing of tmp shows only what the run left there.
    const std::string screen = t.dir.File("tmp/screen.log");
    int code = AsNobody([&] { return RunInChild(t, args, screen); });
    shown = Flat(t.dir.Read("tmp/screen.log"));
    fs::remove(screen);
    return code;
  }

  TestRun t;
  std::string shown;
};

TEST_F(ReadOnlyRunDirectory, FilesThatMayBeWrittenAreWrittenInPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string mail;  // "" for no mail file
    std::string mailAfter, macroAfter, briefAfter;
  };
  const std::string macro = "BAUSATZ b\r\n%NAME=Eva\r\n";
  // Without a mail file the text goes to brief.txt with %NAME unexpanded; with one, brief.txt
  // keeps "alt". In mode Y the header leaves the mail and becomes the macro file, so the letter is
  // addressed to Hans and not to Eva.
  const Case cases[] = {
      {"output file", {"/K"}, "", "", macro, "Brief an %NAME\r\n"},
      {"mode Z, appended", {"/K", "/Z:mail.txt"}, "Alt", "Alt\r\n\r\nBrief an Eva\r\n", macro, "alt\r\n"},
      {"mode Z /V", {"/K", "/V", "/Z:mail.txt"}, "Alt\r\n", "Brief an Eva\r\nAlt\r\n", macro, "alt\r\n"},
      {"mode Y",
       {"/K", "/Y:mail.txt"},
       "BAUSATZ b\r\n%NAME=Hans\r\n\r\nAlt\r\n",
       "Alt\r\n\r\nBrief an Hans\r\n",
       "BAUSATZ b\r\n%NAME=Hans\r\n",
       "alt\r\n"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, because mode Y replaces the macros and the plain run replaces
    // brief.txt.
    Write("bausatz.MAK", macro);
    Write("brief.txt", "alt\r\n");
    // The second name tells the two ways of writing apart: after writing in place it shows the new
    // bytes, after a replacement by rename it would still show "alt".
    fs::create_hard_link(t.dir.File("brief.txt"), t.dir.File("tmp/link"));
    if (!c.mail.empty()) Write("mail.txt", c.mail);
    std::vector<std::string> args = c.args;
    args.push_back(t.dir.File("texte.dat"));
    EXPECT_EQ(Run(args), 0) << c.what << ": " << shown;
    EXPECT_EQ(t.dir.Read("brief.txt"), c.briefAfter) << c.what;
    EXPECT_EQ(t.dir.Read("tmp/link"), c.briefAfter) << "the same file, links and all: " << c.what;
    EXPECT_EQ(t.dir.Read("bausatz.MAK"), c.macroAfter) << c.what;
    if (!c.mail.empty()) {
      EXPECT_EQ(t.dir.Read("mail.txt"), c.mailAfter) << c.what;
    }
    fs::remove(t.dir.File("tmp/link"));
    EXPECT_EQ(Files(t.dir.File("tmp")), Names{}) << c.what;
    // Does nothing in the first case, which has no mail file: removing a missing file is no error
    // here.
    fs::remove(t.dir.File("mail.txt"));
    EXPECT_EQ(Files(t.dir.path()), (Names{"bausatz.MAK", "brief.txt", "texte.dat", "tmp"})) << c.what;
  }
}

// Permission on the files does not help when brief.txt does not exist yet: creating it needs write
// permission on the directory, and the run ends with error 13.
TEST_F(ReadOnlyRunDirectory, ANewFileCannotBeCreated) {
  EXPECT_EQ(Run({"/K", t.dir.File("texte.dat")}), 1);
  EXPECT_NE(shown.find("DOS-Fehler #13 (keine Berechtigung): Datei \"brief.txt\" kann nicht geöffnet werden!"),
            std::string::npos)
      << shown;
  EXPECT_EQ(Files(t.dir.path()), (Names{"bausatz.MAK", "texte.dat", "tmp"}));
  EXPECT_EQ(Files(t.dir.File("tmp")), Names{});
}

// --- emptying files (L in the menu) ---------------------------------------

TEST(ClearFiles, EmptiesAFileByTheSameRouteAndLeavesAMailFileAsItIs) {
  TestRun t;
  t.dir.Write("a.txt", "alt\r\n");
  ASSERT_EQ(chmod(t.dir.File("a.txt").c_str(), 0640), 0);
  // The counterpart of the link test in the read-only directory: here the directory can be
  // written, so the new file takes over the name and the second name keeps the old bytes.
  fs::create_hard_link(t.dir.File("a.txt"), t.dir.File("zweiter.name"));
  t.dir.Write("test.dat", "a.txt\r\n_!\r\nText\r\n");
  t.Type("L\r");  // in the menu: only empty the files, then start
  EXPECT_EQ(t.Start({t.dir.File("test.dat")}), 0) << t.Screen();
  EXPECT_EQ(t.dir.Read("a.txt"), "");
  // The replacement is a new file, so the old bits have to be carried over to it.
  EXPECT_EQ(ModeOf(t.dir.File("a.txt")) & 07777, 0640u);
  EXPECT_EQ(t.dir.Read("zweiter.name"), "alt\r\n") << "replaced by rename, not emptied in place";
  EXPECT_EQ(Files(t.dir.path()), (Names{"a.txt", "test.dat", "zweiter.name"}));

  // With and without a last line end: a line end is added to "Alt" only when text is appended
  // behind it, and here none is.
  for (const std::string& mail : {std::string("Alt"), std::string("Alt\r\n")}) {
    TestRun m;
    m.dir.Write("bausatz.MAK", "BAUSATZ a\r\n%NAME=Eva\r\n");
    m.dir.Write("mail.txt", mail);
    m.dir.Write("test.dat", "a.txt a\r\n_!\r\nText\r\n");
    m.Type("L\r");
    EXPECT_EQ(m.Start({"/Z:" + m.dir.File("mail.txt"), m.dir.File("test.dat")}), 0) << m.Screen();
    EXPECT_EQ(m.dir.Read("mail.txt"), mail) << "no line end is added when no text follows";
  }
}

// --- the mail file's reads --------------------------------------------------

// The in-memory screen, with a step done at the first key read.
class HookedConsole : public MemoryConsole {
 public:
  std::function<void()> atFirstKey;

 protected:
  // Runs the step before the first key is handed out, when the run has already started and is
  // waiting at its menu. Clearing the function keeps it from running again at later keys.
  int NextKey() override {
    if (atFirstKey) {
      atFirstKey();
      atFirstKey = nullptr;
    }
    return MemoryConsole::NextKey();
  }
};

TEST(MailReads, AMailFileThatBecomesUnreadableAtTheMenuStaysAsItWas) {
  ASSERT_EQ(geteuid(), 0u) << "the tests run as root";
  for (bool prepend : {false, true}) {
    TempDir dir;
    // Nobody may create files here, unlike in the read-only directory, so the only obstacle is the
    // mail file itself.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n");
    dir.Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
    dir.Write("mail.txt", "Alt\r\n");
    // The hook runs as nobody, and only the owner of a file or root may change its bits. Root
    // would still be able to read it with mode 0, hence the change of user.
    ASSERT_EQ(chown(dir.File("mail.txt").c_str(), kNobody, kNoGroup), 0);
    // There is no /K among the arguments: the run has to ask for a key, or the hook would not be
    // called.
    std::vector<std::string> args = {"/Z:" + dir.File("mail.txt"), dir.File("texte.dat")};
    if (prepend) args.insert(args.begin(), "/V");
    int code = AsNobody([&] {
      HookedConsole console;
      console.atFirstKey = [&] { chmod(dir.File("mail.txt").c_str(), 0); };
      console.PushKey(kKeyEnter);
      // Built by hand instead of through TestRun, because the run needs the hooked console.
      bausatz::Run run(console, 64u << 20);
      SetProgramPath(run, dir.File("bausatz"));
      std::vector<std::string> converted;
      for (const std::string& a : args) converted.push_back(Utf8ToCp437(a));
      int exitCode = RunProgram(run, converted);
      std::ofstream(dir.File("screen.log"), std::ios::binary) << console.Transcript();
      return exitCode;
    });
    EXPECT_EQ(code, 1) << prepend;
    std::string shown = Flat(dir.Read("screen.log"));
    EXPECT_NE(shown.find("DOS-Fehler #13 (keine Berechtigung): Datei \"" + dir.File("mail.txt") +
                         "\" kann nicht gelesen werden!"),
              std::string::npos)
        << shown;
    ASSERT_EQ(chmod(dir.File("mail.txt").c_str(), 0644), 0);
    EXPECT_EQ(dir.Read("mail.txt"), "Alt\r\n") << prepend;
    // The failed run leaves neither a temporary file nor a brief.txt.
    EXPECT_EQ(Files(dir.path()), (Names{"bausatz.MAK", "mail.txt", "screen.log", "texte.dat"})) << prepend;
  }
}

// before and after are the whole contents of the mail file, compared byte for byte.
struct MailCase {
  const char* what;
  char mode;
  bool prepend;
  std::string before, after;
};

TEST(MailReads, OnlyARunOfEndMarksAtTheEndIsCutAndNoLineIsGluedToTheText) {
  const std::string inner =
      "Alt\x1a"
      "mehr\r\n";
  // Appended text is set off by an empty line, in the line end the file itself uses: "Eins\nAlt"
  // gets one LF to end its last line, one for the empty line, then the text with LF. If nothing is
  // left once the marks are cut, the text stands alone with CR LF. Text put in front gets no empty
  // line.
  const MailCase cases[] = {
      {"a mark inside, appended", 'Z', false, inner, inner + "\r\nBrief an Eva\r\n"},
      {"a mark inside, in front", 'Z', true, inner, "Brief an Eva\r\n" + inner},
      {"a mark inside, mode Y", 'Y', false, "BAUSATZ b\r\n%NAME=Hans\r\n\r\n" + inner, inner + "\r\nBrief an Hans\r\n"},
      {"a mark inside the header", 'Y', false, "BAUSATZ b\r\n%NAME=H\x1ans\r\n\r\nAlt\r\n",
       "Alt\r\n\r\nBrief an H\x1ans\r\n"},
      {"marks at the end, appended", 'Z', false, "Alt\r\n\x1a\x1a\x1a", "Alt\r\n\r\nBrief an Eva\r\n"},
      {"marks at the end, in front", 'Z', true, "Alt\r\n\x1a", "Brief an Eva\r\nAlt\r\n"},
      {"no last line end", 'Z', false, "Alt", "Alt\r\n\r\nBrief an Eva\r\n"},
      {"no last line end, LF", 'Z', false, "Eins\nAlt", "Eins\nAlt\n\nBrief an Eva\n"},
      {"no line end before the marks", 'Z', false, "Alt\x1a\x1a", "Alt\r\n\r\nBrief an Eva\r\n"},
      {"a CR ends the last line", 'Z', false, "Alt\r", "Alt\r\rBrief an Eva\r"},
      {"only marks", 'Z', false, "\x1a\x1a", "Brief an Eva\r\n"},
      {"empty", 'Z', false, "", "Brief an Eva\r\n"},
  };
  for (const MailCase& c : cases) {
    TestRun t;
    t.dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n");
    t.dir.Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
    t.dir.Write("mail.txt", c.before);
    std::vector<std::string> args = {"/K", std::string("/") + c.mode + ":" + t.dir.File("mail.txt"),
                                     t.dir.File("texte.dat")};
    if (c.prepend) args.insert(args.begin(), "/V");
    EXPECT_EQ(t.Start(args), 0) << c.what << ": " << t.Screen();
    EXPECT_EQ(t.dir.Read("mail.txt"), c.after) << c.what;
    EXPECT_EQ(Files(t.dir.path()), (Names{"bausatz.MAK", "mail.txt", "texte.dat"})) << c.what;
  }
}

TEST(MacroFile, ANewMacroFileIsTheUsersAloneAnOldOneKeepsItsBits) {
  // 0 stands for no macro file before the run; the other values are the bits of an existing one.
  for (mode_t old : {0u, 0644u, 0664u}) {
    TestRun t;
    t.dir.Write("texte.dat", "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n");
    t.dir.Write("mail.txt", "BAUSATZ b\r\n%NAME=Hans\r\n\r\nAlt\r\n");
    if (old != 0) {
      t.dir.Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
      ASSERT_EQ(chmod(t.dir.File("bausatz.MAK").c_str(), old), 0);
    }
    // With this mask a file created with 0666 would get 0644, so 0600 for a new file has to come
    // from the run itself. The old 0664 would also lose its group write bit if it were merely
    // asked for at creation.
    mode_t saved = umask(022);
    EXPECT_EQ(t.Start({"/K", "/X:" + t.dir.File("mail.txt"), t.dir.File("texte.dat")}), 0) << t.Screen();
    // The mask belongs to the whole process, so it is put back before anything else is checked.
    umask(saved);
    EXPECT_EQ(t.dir.Read("bausatz.MAK"), "BAUSATZ b\r\n%NAME=Hans\r\n");
    EXPECT_EQ(ModeOf(t.dir.File("bausatz.MAK")) & 07777, old == 0 ? 0600u : old);
  }
}

}  // namespace
}  // namespace bausatz::testing

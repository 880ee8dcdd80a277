// The mail file under faults: a full file system, a link planted at the
// temporary file's name, a process killed in the middle of the merge, and
// a mail file that is a symbolic link.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

namespace fs = std::filesystem;

const char kDefinitions[] =
    "brief.txt b Brief\r\n"
    "_!\r\n"
    "Brief an %NAME\r\n";

// Lines of 99 characters with CR LF, numbered so that no two are alike.
std::string Body(int lines) {
  std::string body;
  for (int i = 0; i < lines; ++i) {
    std::string line = "Zeile " + std::to_string(i) + " ";
    line.resize(99, 'k');
    body += line + "\r\n";
  }
  return body;
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the run wrote, without the breaks of the 80-column screen.
std::string Flat(const TestRun& t) {
  std::string text = t.Transcript();
  std::erase(text, '\n');
  return text;
}

int RunMail(TestRun& t, char mode, const std::string& mailPath, std::vector<std::string> args = {}) {
  t.dir.Write("texte.dat", kDefinitions);
  args.insert(args.begin(), "/K");
  args.push_back(std::string("/") + mode + ":" + mailPath);
  args.push_back(t.dir.File("texte.dat"));
  return t.Start(args);
}

// A 64 KiB file system of its own, mounted in the run's directory.
class OwnFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    mountPoint = t.dir.File("voll");
    fs::create_directory(mountPoint);
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(mountPoint.c_str(), MNT_DETACH);
  }

  TestRun t;
  std::string mountPoint;
  bool mounted = false;
};

TEST_F(OwnFileSystem, TheMailFileStaysWhenItsCopyCannotBeWritten) {
  struct Case {
    char mode;
    std::vector<std::string> options;
    std::string mail;
  };
  // 40 KiB of mail leave no room for a second copy beside it.
  const std::vector<Case> cases = {
      {'Y', {}, "BAUSATZ b\r\n%NAME=Hans\r\n" + Body(400)},  // the header removed
      {'Z', {}, Body(400)},                                  // the text appended
      {'Z', {"/V"}, Body(400)},                              // the text put in front
  };
  for (const Case& c : cases) {
    TestRun t;
    t.dir.Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
    const std::string mail = mountPoint + "/mail.txt";
    {
      std::ofstream out(mail, std::ios::binary | std::ios::trunc);
      out << c.mail;
    }
    EXPECT_EQ(RunMail(t, c.mode, mail, c.options), 1) << t.Screen();
    EXPECT_NE(Flat(t).find("DOS-Fehler #28 (kein Platz auf dem Datenträger): Datei \"" + mountPoint + "/bausatz.TMP" +
                           "\" kann nicht geschrieben werden!"),
              std::string::npos)
        << Flat(t);
    std::ifstream in(mail, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.mail) << c.mode;
    EXPECT_EQ(Files(mountPoint), std::vector<std::string>{"mail.txt"}) << c.mode;
  }
}

// Mode Y with room for the mail file without its header, but not for the
// merge: the mail file keeps its header too, as if the run had not been.
TEST_F(OwnFileSystem, ModeYLeavesTheMailFileWholeWhenTheMergeCannotBeWritten) {
  const std::string mail = mountPoint + "/mail.txt";
  const std::string contents = "BAUSATZ b\r\n%NAME=Hans\r\n\r\n" + Body(150);  // about 15 KiB
  {
    std::ofstream out(mail, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  t.dir.Write("gross.dat", "brief.txt b Brief\r\n_!\r\n" + Body(400));  // 40 KiB of text to merge
  EXPECT_EQ(t.Start({"/K", "/Y:" + mail, t.dir.File("gross.dat")}), 1) << t.Screen();
  EXPECT_NE(Flat(t).find("DOS-Fehler #28"), std::string::npos) << Flat(t);
  std::ifstream in(mail, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), contents);
  EXPECT_EQ(Files(mountPoint), std::vector<std::string>{"mail.txt"});
  EXPECT_FALSE(t.dir.Exists("bausatz.MAK")) << "a failed run makes no macro file";
}

TEST_F(OwnFileSystem, NothingIsWrittenOnAReadOnlyFileSystem) {
  const std::string mail = mountPoint + "/mail.txt";
  const std::string contents = "BAUSATZ b\r\n%NAME=Hans\r\nAlt\r\n";
  {
    std::ofstream out(mail, std::ios::binary | std::ios::trunc);
    out << contents;
  }
  ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  for (char mode : {'Y', 'Z'}) {
    TestRun t;
    t.dir.Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
    EXPECT_EQ(RunMail(t, mode, mail), 1) << t.Screen();
    EXPECT_NE(Flat(t).find("DOS-Fehler #30 (Dateisystem nur lesbar): Datei \"" + mountPoint + "/bausatz.TMP" +
                           "\" kann nicht geöffnet werden!"),
              std::string::npos)
        << Flat(t);
    std::ifstream in(mail, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), contents) << mode;
    // A failed run leaves the macro file as it was.
    EXPECT_EQ(t.dir.Read("bausatz.MAK"), "BAUSATZ b\r\n%NAME=Eva\r\n");
  }

  // The data directory read-only: no macro file, and the mail file is only
  // read.
  ScopedEnvironment dataDir("BAUSATZ_DIR", mountPoint.c_str());
  TestRun t;
  t.dir.Write("mail.txt", contents);
  EXPECT_EQ(RunMail(t, 'Y', t.dir.File("mail.txt")), 1) << t.Screen();
  EXPECT_NE(Flat(t).find("DOS-Fehler #30 (Dateisystem nur lesbar): Datei \"" + mountPoint +
                         "/bausatz.MAK\" kann nicht geöffnet werden!"),
            std::string::npos)
      << Flat(t);
  EXPECT_EQ(t.dir.Read("mail.txt"), contents);
  EXPECT_EQ(Files(t.dir.path()), (std::vector<std::string>{"mail.txt", "texte.dat"}));
}

TEST(MailFaults, ALinkAtTheTemporaryNameIsNeverFollowed) {
  for (bool link : {true, false}) {
    TestRun t;
    t.dir.Write("opfer.txt", "Opfer\r\n");
    if (link)
      fs::create_symlink(t.dir.File("opfer.txt"), t.dir.File("bausatz.TMP"));
    else
      t.dir.Write("bausatz.TMP", "fremd\r\n");
    t.dir.Write("mail.txt", "BAUSATZ b\r\n%NAME=Hans\r\nAlt\r\n");
    EXPECT_EQ(RunMail(t, 'Y', t.dir.File("mail.txt")), 0) << t.Screen();
    EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n\r\nBrief an Hans\r\n");
    EXPECT_EQ(t.dir.Read("opfer.txt"), "Opfer\r\n");
    if (link) {
      ASSERT_TRUE(fs::is_symlink(t.dir.File("bausatz.TMP")));
      EXPECT_EQ(fs::read_symlink(t.dir.File("bausatz.TMP")), t.dir.File("opfer.txt"));
    } else {
      EXPECT_EQ(t.dir.Read("bausatz.TMP"), "fremd\r\n");
    }
    EXPECT_EQ(Files(t.dir.path()),
              (std::vector<std::string>{"bausatz.MAK", "bausatz.TMP", "mail.txt", "opfer.txt", "texte.dat"}));
  }
}

TEST(MailFaults, ALinkedMailFileStaysALinkAndKeepsItsBits) {
  TestRun t;
  fs::create_directory(t.dir.File("echt"));
  t.dir.Write("echt/ziel.txt", "BAUSATZ b\r\n%NAME=Hans\r\nAlt\r\n");
  chmod(t.dir.File("echt/ziel.txt").c_str(), 0640);
  fs::create_symlink("echt/ziel.txt", t.dir.File("mail.txt"));  // relative to the link's directory

  EXPECT_EQ(RunMail(t, 'Y', t.dir.File("mail.txt")), 0) << t.Screen();
  ASSERT_TRUE(fs::is_symlink(t.dir.File("mail.txt")));
  EXPECT_EQ(fs::read_symlink(t.dir.File("mail.txt")), "echt/ziel.txt");
  EXPECT_EQ(t.dir.Read("echt/ziel.txt"), "Alt\r\n\r\nBrief an Hans\r\n");
  struct stat st {};
  ASSERT_EQ(stat(t.dir.File("echt/ziel.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Files(t.dir.File("echt")), std::vector<std::string>{"ziel.txt"});
  EXPECT_EQ(Files(t.dir.path()), (std::vector<std::string>{"bausatz.MAK", "echt", "mail.txt", "texte.dat"}));
}

TEST(MailFaults, ThePermissionBitsOfTheMailFileAreKept) {
  for (mode_t mode : {0600u, 0604u, 0664u, 0755u}) {
    TestRun t;
    t.dir.Write("mail.txt", "BAUSATZ b\r\n%NAME=Hans\r\nAlt\r\n");
    chmod(t.dir.File("mail.txt").c_str(), mode);
    EXPECT_EQ(RunMail(t, 'Y', t.dir.File("mail.txt")), 0) << t.Screen();
    EXPECT_EQ(t.dir.Read("mail.txt"), "Alt\r\n\r\nBrief an Hans\r\n");
    struct stat st {};
    ASSERT_EQ(stat(t.dir.File("mail.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// A merge large enough to be caught half-way (about 3 MB of new text
// behind 1 MB of old), run in a child process.
constexpr int kDefinitionLines = 30000;

class KilledMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string definitions = "brief.txt b Brief\r\n_!\r\nBrief an %NAME\r\n" + Body(kDefinitionLines);
    dir.Write("texte.dat", definitions);
    dir.Write("bausatz.MAK", "BAUSATZ b\r\n%NAME=Eva\r\n");
    oldMail = Body(10000);
  }

  // Starts the program on a fresh copy of the old mail file.
  pid_t Start(const std::vector<std::string>& options) {
    for (const std::string& name : Files(dir.path()))
      if (name.rfind("bausatz.TMP", 0) == 0) fs::remove(dir.File(name));
    dir.Write("mail.txt", oldMail);
    std::vector<std::string> args = {"/K"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("/Z:" + dir.File("mail.txt"));
    args.push_back(dir.File("texte.dat"));
    for (std::string& a : args) a = Utf8ToCp437(a);
    pid_t pid = fork();
    if (pid == 0) {
      MemoryConsole console;
      bausatz::Run run(console, 256u << 20);
      SetProgramPath(run, dir.File("bausatz"));
      FixClock(run, FixedClock());
      _exit(RunProgram(run, args));
    }
    return pid;
  }

  // The size of the temporary file, -1 while there is none.
  long TempSize() const {
    struct stat st {};
    return stat(dir.File("bausatz.TMP").c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  }

  // Waits until the temporary file has reached the size (-1: at once;
  // 0: it exists), or the child has ended; true when still running.
  bool WaitForTemp(pid_t pid, long size) {
    timespec pause{0, 50000};
    while (size >= 0 && TempSize() < size) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
      nanosleep(&pause, nullptr);
    }
    return true;
  }

  TempDir dir;
  std::string oldMail;
};

TEST_F(KilledMerge, TheMailFileIsOldOrNewNeverInBetween) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"/V"}}) {
    pid_t pid = Start(options);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string newMail = dir.Read("mail.txt");
    ASSERT_NE(newMail, oldMail);
    const std::size_t emptyLine = options.empty() ? 2 : 0;  // between the old text and the appended one
    ASSERT_EQ(newMail.size(),
              oldMail.size() + emptyLine + Body(kDefinitionLines).size() + std::string("Brief an Eva\r\n").size());

    // Killed before the temporary file exists, when it does, at sizes on
    // the way, and (a size never reached) after the run has ended.
    for (long size : {-1L, 0L, 1L << 16, 1L << 20, 2L << 20, 7L << 19, 1L << 30}) {
      pid = Start(options);
      if (WaitForTemp(pid, size)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      std::string mail = dir.Read("mail.txt");
      EXPECT_TRUE(mail == oldMail || mail == newMail)
          << "killed at " << size << " bytes of the temporary file: " << mail.size() << " bytes in the mail file";
    }
  }
}

}  // namespace
}  // namespace bausatz::testing

// The data directory: $BAUSATZ_DIR, else the user's configuration
// directory for a program under /usr/ or in a directory the user cannot
// write, else the program's own directory.
#include "platform/data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// The environment as the table gives it; nullptr unsets.
struct DataDirCase {
  const char* what;
  // nullptr and "" are different inputs, unset and set but empty, and the rule has to treat them
  // alike.
  const char* bausatzDir;
  const char* xdgConfigHome;
  const char* home;
  // Passed with its slash at the end, and the expected directory has one too, so that a file name
  // can be appended directly.
  std::string programDir;
  std::string expected;
};

TEST(DataDirectory, FollowsTheOrderOfTheRule) {
  TempDir prog;
  const std::string own = prog.path() + "/";
  // Most paths here are only put together and need not exist. The rows with own rely on the
  // temporary directory being writable and outside /usr/; own + "fehlt/" does not exist, so it
  // cannot be written and the configuration directory is taken. A relative path is accepted in
  // BAUSATZ_DIR but ignored in XDG_CONFIG_HOME.
  const DataDirCase cases[] = {
      {"own directory", nullptr, "/x", "/h", own, own},
      {"BAUSATZ_DIR first", "/daten", "/x", "/h", own, "/daten/"},
      {"BAUSATZ_DIR with its slash", "/daten/", nullptr, "/h", "/usr/bin/", "/daten/"},
      {"BAUSATZ_DIR relative", "texte", nullptr, "/h", own, "texte/"},
      {"empty BAUSATZ_DIR is unset", "", nullptr, "/h", own, own},
      {"under /usr/: XDG_CONFIG_HOME", nullptr, "/x/conf", "/h", "/usr/bin/", "/x/conf/bausatz/"},
      {"under /usr/local/", nullptr, "/x/conf/", "/h", "/usr/local/bin/", "/x/conf/bausatz/"},
      {"under /usr/: HOME", nullptr, nullptr, "/h", "/usr/bin/", "/h/.config/bausatz/"},
      {"empty XDG_CONFIG_HOME is unset", nullptr, "", "/h/", "/usr/bin/", "/h/.config/bausatz/"},
      {"relative XDG_CONFIG_HOME is unset", nullptr, "conf", "/h", "/usr/bin/", "/h/.config/bausatz/"},
      {"a missing directory", nullptr, "/x", "/h", own + "fehlt/", "/x/bausatz/"},
  };
  for (const DataDirCase& c : cases) {
    // All three variables are set or unset for every row, so nothing from the environment of the
    // person testing gets in. The objects need names to last until the comparison is done.
    ScopedEnvironment b("BAUSATZ_DIR", c.bausatzDir), x("XDG_CONFIG_HOME", c.xdgConfigHome), h("HOME", c.home);
    EXPECT_EQ(DataDirectory(c.programDir), c.expected) << c.what;
  }
}

// DataDirectory as the user nobody sees it, from a child process.
std::string AsNobody(const std::string& programDir) {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  // The change of user cannot be taken back, so it happens in a child and the test process stays
  // root.
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    // The group has to change first: after setuid the process no longer has the right to do it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    std::string dir = DataDirectory(programDir);
    ssize_t written = write(pipeFds[1], dir.data(), dir.size());
    // _exit leaves without the exit handlers and buffered output that the child has copied from
    // the test program.
    _exit(written == static_cast<ssize_t>(dir.size()) ? 0 : 3);
  }
  // While the parent holds a writing end open, read never reports the end and the loop below would
  // hang.
  close(pipeFds[1]);
  std::string result;
  char buf[256];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  // Waiting comes after reading, so the child cannot block on a full pipe. Exit code 2 means the
  // change of user failed, 3 that the path was not written whole.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return result;
}

TEST(DataDirectory, ADirectoryTheUserCannotWriteGivesTheConfigurationDirectory) {
  ASSERT_EQ(geteuid(), 0u) << "the test changes to the user nobody";
  TempDir prog;
  ScopedEnvironment b("BAUSATZ_DIR", nullptr), x("XDG_CONFIG_HOME", nullptr), h("HOME", "/home/nobody");
  // Mode 0755 leaves writing to the owner, root, so nobody gets the configuration directory. With
  // 0777 below, the same directory is writable and is returned itself.
  chmod(prog.path().c_str(), 0755);
  EXPECT_EQ(AsNobody(prog.path() + "/"), "/home/nobody/.config/bausatz/");
  chmod(prog.path().c_str(), 0777);
  EXPECT_EQ(AsNobody(prog.path() + "/"), prog.path() + "/");
}

TEST(DataDirectory, MakeDirectoriesCreatesTheMissingParents) {
  TempDir d;
  std::string dir = d.path() + "/a/b/bausatz/";
  EXPECT_EQ(MakeDirectories(dir), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  // Only the owner has access. The mask takes the file type bits out of st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(MakeDirectories(dir), 0) << "an existing directory is fine";
  d.Write("datei", "");
  // A regular file in the middle of the path is an error that comes back as an errno value; 0
  // stands for success.
  EXPECT_EQ(MakeDirectories(d.File("datei") + "/x/"), ENOTDIR);
}

TEST(DataDirectory, AProgramCopysNameIsCutToEightCharactersForItsDefaultFiles) {
  // Nine characters are cut to eight, an extension is dropped as well, and a name of exactly eight
  // stays as it is.
  for (const char* program : {"angebote2", "angebote2.bin", "angebote"}) {
    TestRun t;
    SetProgramPath(t.run, t.dir.File(program));
    t.dir.Write("angebote.DAT", "a.txt\r\n_!\r\nA\r\n");
    EXPECT_EQ(t.Start({"/K"}), 0) << program << t.Screen();
    EXPECT_EQ(FileNames(t.run).programName, "angebote") << program;
    EXPECT_EQ(t.dir.Read("a.txt"), "A\r\n") << program;
  }
}

const char kDefinitions[] = "brief.txt b Brief\r\n_! b\r\nLiebe %NAME,\r\n";

TEST(DataDirectory, DefaultAndBareDefinitionFilesAndTheMacroFileLieThere) {
  TempDir data;
  // Neither neu nor bausatz exists yet, so mode Y has to create two levels.
  std::string sub = data.path() + "/neu/bausatz";
  ScopedEnvironment b("BAUSATZ_DIR", sub.c_str());
  // Mode Y creates the data directory and writes the macro file there.
  TestRun y;
  // The header line picks the section b and the line below it sets NAME. Mode Y takes both out of
  // the text, keeps "Alt" and appends the filled section.
  y.dir.Write("post.txt", "BAUSATZ b\r\n%NAME=Anna\r\n\r\nAlt\r\n");
  y.dir.Write("texte.dat", kDefinitions);
  EXPECT_EQ(y.Start({"/K", "/Y:" + y.dir.File("post.txt"), y.dir.File("texte.dat")}), 0) << y.Screen();
  EXPECT_TRUE(std::filesystem::exists(sub + "/bausatz.MAK"));
  EXPECT_FALSE(y.dir.Exists("bausatz.MAK")) << "not in the program's directory";
  EXPECT_EQ(y.dir.Read("post.txt"), "Alt\r\n\r\nLiebe Anna,\r\n");
  // Mode Z reads it from there; the definition file is found there by its
  // bare name, and the default one as well.
  {
    // The unnamed streams are closed at the end of each statement, so the files are complete
    // before a run opens them.
    std::ofstream(sub + "/texte.dat", std::ios::binary) << kDefinitions;
    std::ofstream(sub + "/bausatz.DAT", std::ios::binary) << kDefinitions;
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{"texte.dat"}, std::vector<std::string>{}}) {
    TestRun z;
    // This text has no header and no macro, so the choice of b and the name Anna can come only
    // from the bausatz.MAK that the first run left.
    z.dir.Write("post.txt", "Neu\r\n");
    std::vector<std::string> all = {"/K", "/Z:" + z.dir.File("post.txt")};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(z.Start(all), 0) << z.Screen();
    EXPECT_EQ(z.dir.Read("post.txt"), "Neu\r\n\r\nLiebe Anna,\r\n") << z.Screen();
  }
}

}  // namespace
}  // namespace bausatz::testing

// The mail file and the macro file change only when the run ends with exit
// code 0, and then together; every other end leaves both as they were. The
// real program, run without a terminal in a directory of its own (so that
// its macro file lies there), in modes X, Y and Z, with and without /V.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fault_helpers.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

namespace fs = std::filesystem;

const std::string kMacros = "BAUSATZ b\r\n%NAME=Eva\r\n";
const std::string kHeaderMail = "BAUSATZ b\r\n%NAME=Hans\r\n\r\nHallo,\r\n> Zitat\r\n";
const std::string kPlainMail = "Hallo,\r\n> Zitat\r\n";
const std::string kDefinitions = "brief.txt b Brief\r\n_!\r\nGruss an %NAME\r\n";

// Starts the program in dir without a terminal; standard error goes to the
// file "stderr" in logs.
pid_t StartAlone(const TempDir& dir, const TempDir& logs, const std::vector<std::string>& args) {
  const std::string log = logs.File("stderr");
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: the screen goes to standard error
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    int null = open("/dev/null", O_RDWR);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    std::string program = "./bausatz";
    argv.push_back(program.data());
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }
  return pid;
}

// The exit code of a run to its end (128 + the signal that ended it).
int RunAlone(const TempDir& dir, const TempDir& logs, const std::vector<std::string>& args) {
  int status = 0;
  waitpid(StartAlone(dir, logs, args), &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : Files(dir.path())) files[name] = dir.Read(name);
  return files;
}

class MailRollback : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(BAUSATZ_PROGRAM, dir.File("bausatz")); }

  // Runs in the mode (with /V when prepend is set) on the mail file; the
  // definition file is texte.dat unless the arguments name another.
  int Run(char mode, bool prepend, std::vector<std::string> args) {
    if (prepend) args.insert(args.begin(), "/V");
    args.insert(args.begin(), std::string("/") + mode + ":mail.txt");
    return RunAlone(dir, logs, args);
  }

  TempDir dir, logs;
};

TEST_F(MailRollback, AFailedRunChangesNeitherTheMailFileNorTheMacroFile) {
  struct End {
    const char* what;
    std::vector<std::string> args;
    std::string definitions;  // of texte.dat
    std::string macros;       // the macro file before the run
    std::string headerMail;   // the mail file of mode Y
    const char* message;      // what the screen says
  };
  const End ends[] = {
      {"missing definition file", {"/K", "./fehlt.dat"}, kDefinitions, kMacros, kHeaderMail, "nicht gefunden!"},
      {"error in the definition file",
       {"/K", "./texte.dat"},
       "brief.txt b Brief\r\nbrief.txt b Brief\r\n_! x\r\nText\r\n",
       kMacros,
       kHeaderMail,
       "Fehler in Zeile"},
      {"definition file without a section",
       {"/K", "./texte.dat"},
       "brief.txt b Brief\r\n",
       kMacros,
       kHeaderMail,
       "keinen Abschnitt"},
      {"invalid macro definition",
       {"/K", "./texte.dat"},
       kDefinitions,
       "BAUSATZ b\r\n%NAME= Eva\r\n",
       "BAUSATZ b\r\n%NAME= Hans\r\n\r\nHallo,\r\n",
       "Makrodatei:"},
      {"a run that would have to ask",
       {"/K", "./texte.dat"},
       "brief.txt b\r\n_! #\r\nText\r\n",
       kMacros,
       kHeaderMail,
       "kein Terminal"},
  };
  for (const End& e : ends) {
    for (char mode : {'Y', 'Z'}) {
      for (bool prepend : {false, true}) {
        const std::string at = std::string(e.what) + ", mode " + mode + (prepend ? " /V" : "");
        dir.Write("texte.dat", e.definitions);
        dir.Write("bausatz.MAK", e.macros);
        dir.Write("mail.txt", mode == 'Y' ? e.headerMail : kPlainMail);
        const auto before = Contents(dir);
        EXPECT_EQ(Run(mode, prepend, e.args), 1) << at << "\n" << logs.Read("stderr");
        EXPECT_NE(logs.Read("stderr").find(e.message), std::string::npos) << at << "\n" << logs.Read("stderr");
        EXPECT_EQ(Contents(dir), before) << at;
      }
    }
  }
}

// Exit code 0 commits: the header moved, the text merged; /B ("nur
// Bildschirm") changes no file at all, in any mode.
TEST_F(MailRollback, ASuccessfulRunCommitsBothAndScreenOnlyNeither) {
  for (char mode : {'X', 'Y', 'Z'}) {
    for (bool prepend : {false, true}) {
      for (bool screenOnly : {false, true}) {
        const std::string at = std::string("mode ") + mode + (prepend ? " /V" : "") + (screenOnly ? " /B" : "");
        dir.Write("texte.dat", kDefinitions);
        dir.Write("bausatz.MAK", kMacros);
        dir.Write("mail.txt", mode == 'Z' ? kPlainMail : kHeaderMail);
        const auto before = Contents(dir);
        std::vector<std::string> args = {"/K", "./texte.dat"};
        if (screenOnly) args.insert(args.begin(), "/B");
        EXPECT_EQ(Run(mode, prepend, args), 0) << at << "\n" << logs.Read("stderr");
        if (screenOnly) {
          EXPECT_EQ(Contents(dir), before) << at;
          continue;
        }
        EXPECT_EQ(dir.Read("bausatz.MAK"), mode == 'Z' ? kMacros : "BAUSATZ b\r\n%NAME=Hans\r\n") << at;
        // The empty line behind the header goes with it; one empty line
        // stands between the old text and the appended one.
        const std::string text = mode == 'X' ? "" : std::string("Gruss an ") + (mode == 'Z' ? "Eva" : "Hans") + "\r\n";
        const std::string after = mode == 'X' ? kPlainMail : prepend ? text + kPlainMail : kPlainMail + "\r\n" + text;
        EXPECT_EQ(dir.Read("mail.txt"), after) << at;
      }
    }
  }
}

// A mail file without a header leaves the macro file as it was, in mode X
// and in mode Y, which then has nothing to produce.
TEST_F(MailRollback, AMailFileWithoutAHeaderNeverChangesTheMacroFile) {
  for (char mode : {'X', 'Y'}) {
    for (const std::string& mail : {kPlainMail, std::string()}) {
      dir.Write("texte.dat", kDefinitions);
      dir.Write("bausatz.MAK", kMacros);
      dir.Write("mail.txt", mail);
      const auto before = Contents(dir);
      EXPECT_EQ(Run(mode, false, {"/K", "./texte.dat"}), 0) << mode << "\n" << logs.Read("stderr");
      EXPECT_EQ(Contents(dir), before) << mode;
    }
  }
}

// Ended by a signal while the mode X run copies a large mail file: both
// files stay as they were and nothing is left beside them.
TEST_F(MailRollback, ASignalDuringTheMailPhaseChangesNothing) {
  std::string body;
  for (int i = 0; i < 400000; ++i) body += "> Zeile " + std::to_string(i) + " einer langen Mail\r\n";
  const std::string mail = "BAUSATZ b\r\n%NAME=Hans\r\n\r\n" + body;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    for (char mode : {'X', 'Y'}) {
      dir.Write("texte.dat", kDefinitions);
      dir.Write("bausatz.MAK", kMacros);
      dir.Write("mail.txt", mail);
      const auto before = Contents(dir);
      pid_t pid = StartAlone(dir, logs, {std::string("/") + mode + ":mail.txt", "/K", "./texte.dat"});
      struct stat st {};
      timespec pause{0, 100000};
      int status = 0;
      bool ended = false;
      while (!(stat(dir.File("bausatz.TMP").c_str(), &st) == 0 && st.st_size > 0)) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
          ended = true;
          break;
        }
        nanosleep(&pause, nullptr);
      }
      ASSERT_FALSE(ended) << "the run ended before the copy began";
      kill(pid, sig);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << mode;
      EXPECT_EQ(Contents(dir), before) << "signal " << sig << ", mode " << mode;
    }
  }
}

// Two mode Z runs started at once on one mail file: the second waits for
// the first, and each merge is in the mail file once.
TEST_F(MailRollback, TwoRunsAtOnceOnOneMailFileLoseNoMerge) {
  // The header line and the marker line are not merged; %NAME gives Eva;
  // one empty line stands in front of the appended text.
  std::string definitions = "brief.txt b Brief\r\n_!\r\nGruss an %NAME\r\n";
  for (int i = 0; i < 3000; ++i) definitions += "Zeile " + std::to_string(i) + " des Briefs\r\n";
  dir.Write("texte.dat", definitions);
  dir.Write("bausatz.MAK", kMacros);
  TempDir otherLogs;
  for (int round = 0; round < 20; ++round) {
    dir.Write("mail.txt", kPlainMail);
    pid_t first = StartAlone(dir, logs, {"/K", "/Z:mail.txt", "./texte.dat"});
    pid_t second = StartAlone(dir, otherLogs, {"/K", "/V", "/Z:mail.txt", "./texte.dat"});
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << logs.Read("stderr");
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << otherLogs.Read("stderr");
    const std::string mail = dir.Read("mail.txt");
    EXPECT_EQ(CountOf(mail, "Gruss an Eva\r\n"), 2u) << "round " << round;
    EXPECT_EQ(CountOf(mail, kPlainMail), 1u) << "round " << round;
    EXPECT_EQ(mail.size(), kPlainMail.size() + 2 + 2 * (definitions.size() - 25)) << "round " << round;
  }
}

}  // namespace
}  // namespace bausatz::testing

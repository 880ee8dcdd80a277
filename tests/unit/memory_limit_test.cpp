// The real program under an address-space limit (as `prlimit --as=` sets
// it): at every limit the run either does its work or ends with "Zu wenig
// Speicher!" and exit code 1, in whatever phase the memory runs out, and no
// output or mail file is changed. The sanitizer build cannot run under
// small address limits; the normal build runs these tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fault_helpers.h"
#include "support/test_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define BAUSATZ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BAUSATZ_UNDER_ASAN 1
#endif
#endif

namespace {
#ifdef BAUSATZ_UNDER_ASAN
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
}  // namespace

namespace bausatz::testing {
namespace {

namespace fs = std::filesystem;

std::string Lines(int count, const std::string& lead, char fill) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line = lead + std::to_string(i);
    line.resize(99, fill);
    text += line + "\r\n";
  }
  return text;
}

struct Outcome {
  int status = 0;         // as waitpid gives it
  std::string screen;     // standard error: the run has no terminal
  bool timedOut = false;  // killed after a minute
};

// The program copied into dir (so that its macro file lies there), run
// there without a terminal under the limit; standard input from input, or
// /dev/null.
Outcome RunLimited(const TempDir& dir, const TempDir& logs, const std::vector<std::string>& args, rlim_t limit,
                   int input = -1) {
  const std::string log = logs.File("stderr");
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: the screen goes to standard error
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    int null = open("/dev/null", O_RDWR);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(input >= 0 ? input : null, 0);
    dup2(null, 1);
    dup2(err, 2);
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    std::vector<char*> argv;
    std::string program = "./bausatz";
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }
  Outcome o;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (waitpid(pid, &o.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &o.status, 0);
      o.timedOut = true;
      break;
    }
    usleep(10000);
  }
  o.screen = logs.Read("stderr");
  return o;
}

// The phase the screen shows the run in when it ended.
std::string PhaseOf(const std::string& screen) {
  std::size_t end = screen.rfind("Zu wenig Speicher!");
  std::string before = screen.substr(0, end);
  if (before.find("Datei \"") != std::string::npos) return "output";
  if (before.find("Definitionsdatei:") != std::string::npos) return "definitions";
  if (before.find("Mail-Datei:") != std::string::npos) return "mail";
  return "start-up";
}

struct Config {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // as each run finds them
};

TEST(MemoryLimit, EveryRunEitherWorksOrEndsWithTheMessageAndChangesNothing) {
  if (kUnderAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer refuses small address limits; the normal build runs this test";
  const std::string bigDefinitions = "brief.txt b Brief\r\n_!\r\nBrief an %M1\r\n" + Lines(60000, "Zeile ", 'k');
  const std::string smallDefinitions = "brief.txt b Brief\r\n_!\r\nBrief an %M1\r\n";
  const std::string header = "BAUSATZ b\r\n" + Lines(60000, "%M", '=');  // every line a macro
  const std::string mailBody = Lines(20000, "Alt ", 'a');
  const std::string macro = "BAUSATZ b\r\n%M1=Eva\r\n";
  const std::vector<Config> configs = {
      {"output file", {"/K", "./texte.dat"}, {{"texte.dat", bigDefinitions}, {"brief.txt", "alt\r\n"}}},
      {
          "mode X, a large header",
          {"/K", "/X:mail.txt", "./texte.dat"},
          {{"texte.dat", smallDefinitions}, {"mail.txt", header + "\r\n" + mailBody}, {"bausatz.MAK", macro}},
      },
      {
          "mode Y, a large header",
          {"/K", "/Y:mail.txt", "./texte.dat"},
          {{"texte.dat", smallDefinitions}, {"mail.txt", header + "\r\n" + mailBody}, {"bausatz.MAK", macro}},
      },
      {
          "mode Y /V, large definitions",
          {"/K", "/V", "/Y:mail.txt", "./texte.dat"},
          {{"texte.dat", bigDefinitions},
           {"mail.txt", "BAUSATZ b\r\n%M1=Eva\r\n\r\n" + mailBody},
           {"bausatz.MAK", macro}},
      },
      {
          "mode Z",
          {"/K", "/Z:mail.txt", "./texte.dat"},
          {{"texte.dat", bigDefinitions}, {"mail.txt", mailBody}, {"bausatz.MAK", macro}},
      },
      {
          "mode Z /V",
          {"/K", "/V", "/Z:mail.txt", "./texte.dat"},
          {{"texte.dat", bigDefinitions}, {"mail.txt", mailBody}, {"bausatz.MAK", macro}},
      },
  };
  std::set<std::string> phases;  // where the memory ran out
  for (const Config& c : configs) {
    TempDir dir, logs;
    fs::copy_file(BAUSATZ_PROGRAM, dir.File("bausatz"));
    auto prepare = [&] {
      for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    };
    prepare();
    Outcome full = RunLimited(dir, logs, c.args, RLIM_INFINITY);
    ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << c.what << ": " << full.screen;
    std::map<std::string, std::string> done;
    for (const std::string& name : Files(dir.path())) done[name] = dir.Read(name);
    bool worked = false;
    for (rlim_t mib = 4; mib <= 96 && !worked; ++mib) {
      prepare();
      fs::remove(dir.File("brief.txt"));
      if (c.files.count("brief.txt") != 0) dir.Write("brief.txt", c.files.at("brief.txt"));
      Outcome o = RunLimited(dir, logs, c.args, mib << 20);
      std::string at = std::string(c.what) + " at " + std::to_string(mib) + " MiB";
      ASSERT_TRUE(WIFEXITED(o.status)) << at << ": ended by signal " << WTERMSIG(o.status) << "\n" << o.screen;
      int code = WEXITSTATUS(o.status);
      if (code == 127 && o.screen.find("error while loading shared libraries") != std::string::npos) continue;
      if (code == 0) {
        worked = true;
        for (const auto& [name, bytes] : done) EXPECT_EQ(dir.Read(name), bytes) << at << ": " << name;
        continue;
      }
      ASSERT_EQ(code, 1) << at << "\n" << o.screen;
      ASSERT_NE(o.screen.find("Zu wenig Speicher!"), std::string::npos) << at << "\n" << o.screen;
      phases.insert(PhaseOf(o.screen));
      std::vector<std::string> expected;
      for (const auto& [name, bytes] : c.files) {
        expected.push_back(name);
        EXPECT_EQ(dir.Read(name), bytes) << at << ": " << name;
      }
      expected.push_back("bausatz");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Files(dir.path()), expected) << at;
    }
    EXPECT_TRUE(worked) << c.what << ": no limit up to 96 MiB was enough";
  }
  // The mail and definition phases run out for certain with these files;
  // the start-up may too, for the smallest limits.
  EXPECT_TRUE(phases.count("mail") == 1 && phases.count("definitions") == 1)
      << "phases that ran out: " << ::testing::PrintToString(phases);
}

// A child process that writes text until the reader has gone: into the
// pipe's write end (closing its read end), or into the FIFO at fifo, which
// it opens for writing (that waits for the reader).
pid_t WriteEndlessly(const int pipe[2], const std::string& fifo = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    int fd = pipe != nullptr ? pipe[1] : open(fifo.c_str(), O_WRONLY);
    if (pipe != nullptr) close(pipe[0]);
    const std::string text = Lines(1000, "Zeile ", 'e');
    while (write(fd, text.data(), text.size()) > 0) {
    }
    _exit(0);
  }
  return pid;
}

// No address limit would stop these reads early in a test: the run's own
// budget ends them (here that of a 256 MiB machine), within a bounded time.
TEST(MemoryLimit, AnEndlessDeviceOrPipeEndsWithTheMessage) {
  if (kUnderAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer refuses small address limits; the normal build runs this test";
  TempDir dir, logs;
  fs::copy_file(BAUSATZ_PROGRAM, dir.File("bausatz"));
  ASSERT_EQ(mkfifo(dir.File("endlos").c_str(), 0600), 0);
  for (const char* source : {"/dev/zero", "/dev/stdin", "./endlos"}) {
    const std::string name = source;
    int fds[2] = {-1, -1};
    pid_t writer = -1;
    if (name == "/dev/stdin") {
      ASSERT_EQ(pipe(fds), 0);
      writer = WriteEndlessly(fds);
      close(fds[1]);
    } else if (name == "./endlos") {
      writer = WriteEndlessly(nullptr, dir.File("endlos"));
    }
    Outcome o = RunLimited(dir, logs, {"/K", name}, rlim_t{256} << 20, fds[0]);
    if (fds[0] >= 0) close(fds[0]);
    if (writer > 0) waitpid(writer, nullptr, 0);
    ASSERT_FALSE(o.timedOut) << name << ": still reading after a minute";
    ASSERT_TRUE(WIFEXITED(o.status)) << name << ": ended by signal " << WTERMSIG(o.status);
    EXPECT_EQ(WEXITSTATUS(o.status), 1) << name << "\n" << o.screen;
    EXPECT_NE(o.screen.find("Zu wenig Speicher!"), std::string::npos) << name << "\n" << o.screen;
  }
}

}  // namespace
}  // namespace bausatz::testing

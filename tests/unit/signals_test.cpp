// The signal path with real signals, each in a child process: the terminal
// given back, the run's temporary files removed, and the same signal
// ending the process, for every signal that would end it; ignored and
// otherwise handled signals, SIGPIPE and SIGXFSZ.
#include "platform/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include "platform/posix/signal_state.h"
#include "platform/temp_files.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// Starts a child that runs setup and then waits for signals; returns once
// the setup is done. A child never returns into the test.
pid_t StartChild(const std::function<void()>& setup) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT leaves no core file behind
    setup();
    ssize_t ignored = write(ready[1], "r", 1);
    (void)ignored;
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  ssize_t n = read(ready[0], &c, 1);
  close(ready[0]);
  return n == 1 ? pid : -1;
}

// Runs body in a child that ends with its result as exit code.
int ExitCodeOfChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

int WaitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Everything the child wrote to the terminal.
std::string Drain(int master) {
  std::string out;
  char buf[256];
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

struct FatalSignal {
  int sig;
  const char* name;
};
void PrintTo(const FatalSignal& s, std::ostream* os) { *os << "SIG" << s.name; }

// What a run leaves on the terminal at a prompt: cursor hidden, autowrap
// off, reverse video, in the middle of a row.
constexpr std::string_view kRunState = "\x1b[?25l\x1b[?7l\x1b[0;7mText";

class FatalSignalTest : public ::testing::TestWithParam<FatalSignal> {};

TEST_P(FatalSignalTest, GivesTheTerminalBackRemovesTempFilesAndEndsBySignal) {
  const int sig = GetParam().sig;
  TempDir dir;
  std::string temp = dir.File("bausatz.TMP");
  dir.Write("bausatz.TMP", "halb geschrieben");
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios cooked{};
  ASSERT_EQ(tcgetattr(slave, &cooked), 0);
  pid_t pid = StartChild([&] {
    signal(sig, SIG_DFL);  // as after exec, whatever a sanitizer took over
    InstallSignalHandlers();
    termios raw = cooked;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    SetSignalTerminal(slave, cooked);
    tcsetattr(slave, TCSAFLUSH, &raw);
    ssize_t ignored = write(slave, kRunState.data(), kRunState.size());
    (void)ignored;
    RegisterTempFile(temp);
  });
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, sig), 0);
  int status = WaitStatus(pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), sig);
  std::string out = Drain(master);
  EXPECT_EQ(out, std::string(kRunState) + "\x1b[0m\x1b[?7h\x1b[?25h\r\n");
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), cooked.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(after.c_oflag & OPOST, cooked.c_oflag & OPOST);
  EXPECT_FALSE(dir.Exists("bausatz.TMP"));
  close(master);
  close(slave);
}

// Every signal whose default action ends the process, but SIGKILL, and
// SIGPIPE and SIGXFSZ, which the run ignores.
INSTANTIATE_TEST_SUITE_P(
    EverySignal, FatalSignalTest,
    ::testing::Values(FatalSignal{SIGHUP, "HUP"}, FatalSignal{SIGINT, "INT"}, FatalSignal{SIGQUIT, "QUIT"},
                      FatalSignal{SIGILL, "ILL"}, FatalSignal{SIGTRAP, "TRAP"}, FatalSignal{SIGABRT, "ABRT"},
                      FatalSignal{SIGBUS, "BUS"}, FatalSignal{SIGFPE, "FPE"}, FatalSignal{SIGUSR1, "USR1"},
                      FatalSignal{SIGSEGV, "SEGV"}, FatalSignal{SIGUSR2, "USR2"}, FatalSignal{SIGALRM, "ALRM"},
                      FatalSignal{SIGTERM, "TERM"}, FatalSignal{SIGSTKFLT, "STKFLT"}, FatalSignal{SIGXCPU, "XCPU"},
                      FatalSignal{SIGVTALRM, "VTALRM"}, FatalSignal{SIGPROF, "PROF"}, FatalSignal{SIGIO, "IO"},
                      FatalSignal{SIGPWR, "PWR"}, FatalSignal{SIGSYS, "SYS"}, FatalSignal{SIGRTMIN, "RTMIN"},
                      FatalSignal{SIGRTMIN + 1, "RTMIN1"}, FatalSignal{SIGRTMAX, "RTMAX"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignalsTest, WithoutATerminalTempFilesAreStillRemoved) {
  TempDir dir;
  std::string temp = dir.File("bausatz.TMP");
  dir.Write("bausatz.TMP", "halb");
  pid_t pid = StartChild([&] {
    InstallSignalHandlers();
    RegisterTempFile(temp);
  });
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = WaitStatus(pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(dir.Exists("bausatz.TMP"));
}

// A handler of the program's own, in the place of a sanitizer's.
void EndWithEight(int) { _exit(8); }

TEST(SignalsTest, ASignalIgnoredOrHandledAtStartStaysSo) {
  for (int sig : {SIGTERM, SIGIO, SIGSEGV}) {
    int code = ExitCodeOfChild([sig] {
      signal(sig, SIG_IGN);
      InstallSignalHandlers();
      raise(sig);  // delivered before raise returns
      return 7;
    });
    EXPECT_EQ(code, 7) << sig;
    code = ExitCodeOfChild([sig] {
      signal(sig, EndWithEight);
      InstallSignalHandlers();
      raise(sig);
      return 9;
    });
    EXPECT_EQ(code, 8) << sig;
  }
}

TEST(SignalsTest, AWriteIntoAClosedPipeOrPastTheFileSizeLimitIsAnError) {
  TempDir dir;
  std::string big = dir.File("gross.txt");
  int code = ExitCodeOfChild([&] {
    InstallSignalHandlers();
    int fds[2];
    if (pipe(fds) != 0) return 10;
    close(fds[0]);
    if (write(fds[1], "x", 1) != -1 || errno != EPIPE) return 11;
    rlimit small{16, 16};
    setrlimit(RLIMIT_FSIZE, &small);
    int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char bytes[32] = {};
    if (write(fd, bytes, sizeof bytes) != 16) return 12;
    if (write(fd, bytes, sizeof bytes) != -1 || errno != EFBIG) return 13;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(SignalsTest, TheEndAfterUnwindingIsTheEndByItsSignal) {
  // The terminal gone ends as by SIGHUP, a cancel as by SIGINT.
  for (int exit : {kExitTerminalGone, kExitCancelled}) {
    TempDir dir;
    dir.Write("bausatz.TMP", "halb");
    std::string temp = dir.File("bausatz.TMP");
    int code = ExitCodeOfChild([&]() -> int {
      InstallSignalHandlers();
      RegisterTempFile(temp);
      EndAfterUnwinding(exit);
    });
    EXPECT_EQ(code, -(exit - 128)) << exit;
    EXPECT_FALSE(dir.Exists("bausatz.TMP")) << exit;
    // Under nohup (or a SIGINT ignored by the shell) the process is not
    // killed, but it ends with the same status.
    code = ExitCodeOfChild([&]() -> int {
      signal(exit - 128, SIG_IGN);
      InstallSignalHandlers();
      EndAfterUnwinding(exit);
    });
    EXPECT_EQ(code, exit) << exit;
  }
}

}  // namespace
}  // namespace bausatz::testing

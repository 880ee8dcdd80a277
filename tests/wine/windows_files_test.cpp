// The Windows side of files as the system sees them: attributes kept by a
// replace, a target another process holds, a run ended outright, names
// that only UTF-16 holds on the command line and in the header, the
// definition file changed after the read, and the long-path form of long
// names.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/program_file.h"
#include "platform/replacement.h"
#include "platform/win/win_text.h"
#include "support/definition_read.h"
#include "support/run_access.h"
#include "support/test_run.h"

namespace bausatz::testing {
namespace {

// A program that lies beside the test program.
std::string Beside(const std::string& name) { return std::string(DirectoryPart(OwnProgramPath())) + name; }

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(dir.path()))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A process started with its command line in UTF-16, its standard input
// a pipe that the object holds (closed at the end) and its output in a file.
class Process {
 public:
  Process(const std::string& commandLine, const std::string& workDir, const std::string& outFile) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    CreatePipe(&readEnd, &input_, &inherit, 0);
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    HANDLE out = CreateFileW(win::Wide(outFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = readEnd;
    start.hStdOutput = out;
    start.hStdError = out;
    std::wstring line = win::Wide(commandLine);
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                              win::Wide(workDir).c_str(), &start, &info_);
    CloseHandle(readEnd);
    CloseHandle(out);
  }
  ~Process() {
    CloseHandle(input_);
    if (started_) {
      WaitForSingleObject(info_.hProcess, 10000);
      CloseHandle(info_.hProcess);
      CloseHandle(info_.hThread);
    }
  }
  bool Started() const { return started_; }
  // The exit code, after at most a minute; -1 when it did not end.
  int Wait() {
    if (WaitForSingleObject(info_.hProcess, 60000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<int>(code);
  }
  void Terminate() {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 10000);
  }
  void CloseInput() {
    CloseHandle(input_);
    input_ = nullptr;
  }

 private:
  HANDLE input_ = nullptr;
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

// Waits up to 30 s for the condition; whether it came.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 30000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(WindowsReplace, TheReplacedFileKeepsItsAttributesAndItsName) {
  TempDir dir;
  dir.Write("Brief.txt", "alt\r\n");
  const std::wstring target = win::Wide(dir.File("Brief.txt"));
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  Replacement r;
  ASSERT_EQ(r.Begin(dir.File("BRIEF.TXT")), 0);
  ASSERT_EQ(win::WriteAll(r.Fd(), "neu\r\n"), 0);
  std::set<std::string> directories;
  ASSERT_EQ(r.Commit(directories), 0);
  EXPECT_EQ(dir.Read("Brief.txt"), "neu\r\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Brief.txt"}));  // its own name, no file left beside it
  EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(WindowsReplace, ATargetAnotherProcessHoldsIsReportedAfterTheTriesAndStaysAsItWas) {
  TempDir dir;
  dir.Write("brief.txt", "alt\r\n");
  Process holder(Quoted(Beside("hold_file.exe")) + " " + Quoted(dir.File("brief.txt")), dir.path(),
                 dir.File("held.out"));
  ASSERT_TRUE(holder.Started());
  ASSERT_TRUE(Eventually([&] { return dir.Read("held.out").starts_with("held"); }));
  Replacement r;
  ASSERT_EQ(r.Begin(dir.File("brief.txt")), 0);
  ASSERT_EQ(win::WriteAll(r.Fd(), "neu\r\n"), 0);
  std::set<std::string> directories;
  const auto before = std::chrono::steady_clock::now();
  const int error = r.Commit(directories);
  const auto waited = std::chrono::steady_clock::now() - before;
  // Access denied or a sharing violation, as the system says it; after a
  // few tries over about a second.
  EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
              error == ERROR_UNABLE_TO_REMOVE_REPLACED)
      << error;
  EXPECT_GE(waited, std::chrono::milliseconds(500));
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(dir.Read("brief.txt"), "alt\r\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"brief.txt", "held.out"}));
}

TEST(WindowsRun, ARunEndedByTerminateProcessLeavesNoTemporaryFile) {
  TempDir dir;
  // Large enough that the run is still writing when it is ended.
  std::string definition = "brief.txt\r\n_!\r\n";
  const std::string line(200, 'x');
  for (int i = 0; i < 100000; ++i) definition += line + "\r\n";
  dir.Write("test.dat", definition);
  dir.Write("brief.txt", "alt\r\n");
  Process run(Quoted(Beside("../bausatz.exe")) + " " + Quoted(dir.File("test.dat")) + " /K", dir.path(),
              dir.File("run.out"));
  ASSERT_TRUE(run.Started());
  // The new contents' file appears beside the target ("brief.txt.…").
  auto writing = [&] {
    for (const std::string& name : Names(dir))
      if (name.starts_with(".brief.txt.")) return true;
    return false;
  };
  ASSERT_TRUE(Eventually(writing)) << dir.Read("run.out");
  run.Terminate();
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"brief.txt", "run.out", "test.dat"}));
  EXPECT_EQ(dir.Read("brief.txt"), "alt\r\n");
}

TEST(WindowsRun, NamesWithEuroAndSharpSReachTheSystemWhole) {
  TempDir dir;
  dir.Write("grüße €.dat", "Straße-€.txt s\r\n_!\r\nGrüße\r\n");
  Process run(Quoted(Beside("../bausatz.exe")) + " " + Quoted(dir.File("grüße €.dat")) + " /K", dir.path(),
              dir.File("run.out"));
  ASSERT_TRUE(run.Started());
  EXPECT_EQ(run.Wait(), 0) << dir.Read("run.out");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"Straße-€.txt", "grüße €.dat", "run.out"}));
  EXPECT_EQ(dir.Read("Straße-€.txt"), "Grüße\r\n");
}

// A header, one section and numbered lines up to about size bytes.
std::string Definitions(std::size_t size) {
  std::string bytes = "brief.txt b\r\n_!\r\n";
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += "Zeile " + std::to_string(i) + " des Blocks\r\n";
  return bytes;
}

// Windows refuses to shorten a file that is mapped, and under wine a
// mapped view showed another writer's changes in place: the run reads the
// file into its own memory, and a writer afterwards (here the test itself:
// the sharing rules are the same for every process) reaches nothing of it.
TEST(WindowsDefinitionFile, ChangesAfterTheReadReachNothingTheRunRead) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&, std::size_t)> apply;
  } changes[] = {
      {"cut to nothing", [](const std::filesystem::path& p, std::size_t) { std::filesystem::resize_file(p, 0); }},
      {"cut to 100 KB", [](const std::filesystem::path& p, std::size_t) { std::filesystem::resize_file(p, 100000); }},
      {"rewritten shorter",
       [](const std::filesystem::path& p, std::size_t) {
         std::ofstream(p, std::ios::binary | std::ios::trunc) << "neu\r\n_!\r\nx\r\n";
       }},
      {"overwritten in place",
       [](const std::filesystem::path& p, std::size_t size) {
         std::fstream(p, std::ios::binary | std::ios::in | std::ios::out) << std::string(size, 'x');
       }},
  };
  // Kept in the arena's blocks, in a buffer of its own, in large buffers.
  for (std::size_t size : {std::size_t{20000}, std::size_t{300000}, std::size_t{3} << 20, std::size_t{20} << 20}) {
    const std::string bytes = Definitions(size);
    for (const auto& change : changes) {
      const std::string at = std::string(change.what) + ", " + std::to_string(bytes.size()) + " bytes";
      DefinitionRead r(bytes, true, 64u << 20);
      ASSERT_FALSE(r.halted) << at;
      const std::vector<std::string> lines = r.Lines();
      change.apply(Utf8Path(r.dir.File("def.dat")), bytes.size());
      EXPECT_NE(r.dir.Read("def.dat"), bytes) << at;  // the change reached the disk
      EXPECT_EQ(DefinitionBytes(r.run), bytes) << at;
      EXPECT_EQ(r.Lines(), lines) << at;
    }
  }
}

// wine takes paths beyond 260 characters in their plain form too, which a
// Windows without the long-path setting refuses: the form the layer hands
// the system is checked here, the long paths themselves by the whole runs
// (long_paths_test.cpp).
TEST(WindowsNames, LongPathsGoToTheSystemWholeWithTheLongPathPrefix) {
  const std::string deep(300, 'x');
  const std::wstring wideDeep = win::Wide(deep);
  const std::wstring here = std::filesystem::current_path().wstring();
  const struct {
    std::string path;
    std::wstring expected;
  } cases[] = {
      {"C:/kurz/brief.txt", L"C:\\kurz\\brief.txt"},
      {"C:/" + deep, L"\\\\?\\C:\\" + wideDeep},
      {"C:/a/./b/../" + deep, L"\\\\?\\C:\\a\\" + wideDeep},  // the prefixed form resolves no dots
      {"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + wideDeep},
      {"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + wideDeep},               // given with the prefix: kept
      {"unter/" + deep, L"\\\\?\\" + here + L"\\unter\\" + wideDeep},  // relative: below the working directory
  };
  for (const auto& c : cases) EXPECT_EQ(win::SystemPath(c.path), c.expected) << c.path.substr(0, 20);
}

}  // namespace
}  // namespace bausatz::testing

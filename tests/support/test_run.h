// Whole runs on the in-memory screen, in a temporary directory of their
// own that holds the program's default files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/run_access.h"

namespace bausatz::testing {

// A UTF-8 name as the file system takes it on every system (a plain
// std::string is taken in the system's code page on Windows).
std::filesystem::path Utf8Path(const std::string& name);

// A fresh directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// An environment variable set (or, with nullptr, unset) for the life of
// the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_, saved_;
  bool wasSet_;
};

// A file written as the run writes every output: its new contents beside
// it (appendAt as for Replacement::Begin), put in its place when closed.
// 0 or the error code.
int OpenWhole(LineWriter& writer, const std::string& path, FileOffset appendAt = kNoAppend);
int CloseWhole(LineWriter& writer);

// Tuesday, 7 March 1995, 09:05:03.04.
ClockReading FixedClock();

class TestRun {
 public:
  explicit TestRun(int rows = 25, std::uint64_t memoryBudget = 64u << 20, int columns = kScreenColumns);

  // Arguments in UTF-8, converted as the program converts its own.
  int Start(const std::vector<std::string>& args);
  // Text in UTF-8 as code page 437 keys.
  void Type(const std::string& utf8) { console.PushKeys(Utf8ToCp437(utf8)); }
  void Key(int code) { console.PushKey(code); }
  void Extended(int scan) { console.PushExtended(scan); }

  std::string Screen() const { return console.ScreenUtf8(); }
  // Everything written to the screen in order, glyphs in UTF-8.
  const std::string& Transcript() const { return console.Transcript(); }

  TempDir dir;
  MemoryConsole console;
  Run run;
  int exitCode = -1;
};

// UTF-8 to code page 437 and back, for building lines in tests.
inline std::string Cp(const std::string& utf8) { return Utf8ToCp437(utf8); }
inline std::string Utf(const std::string& cp437) { return Cp437ToUtf8(cp437); }

}  // namespace bausatz::testing

namespace bausatz::testing {

// Lines in UTF-8 as the bytes of a file: code page 437, each with CR LF.
std::string CrLfLines(const std::vector<std::string>& utf8Lines);
// How often part occurs in text.
std::size_t CountOf(const std::string& text, const std::string& part);
// The last screen line of a stored text, decoded, in UTF-8.
std::string StoredTail(const unsigned char* text, std::uint16_t key);

// Runs the call and gives the exit code it ended the run with, or -1.
template <typename F>
int HaltCode(F&& call) {
  try {
    call();
  } catch (const ProgramHalt& halt) {
    return halt.exitCode;
  }
  return -1;
}

// The same for a call that may run out of the store's budget: the run
// order's report then ends the run, with exit code 1.
template <typename F>
int HaltCode(Run& run, F&& call) {
  try {
    return HaltCode(call);
  } catch (const OutOfBudget&) {
    ReportOutOfMemory(run);
    return 1;
  }
}

}  // namespace bausatz::testing

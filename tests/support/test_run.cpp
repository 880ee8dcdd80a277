/*
 * Runs the whole program inside the test process, on an in-memory console with a fixed clock and a
 * fresh directory. Start returns only when the run is over, so keys are queued before it and the
 * screen and files are looked at after it. The directory goes with its TestRun, so its files must
 * be read before that.
 */
#include "support/test_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/test_system.h"

namespace bausatz::testing {

std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

TempDir::TempDir() : path_(MakeTempDirectory()) {}

TempDir::~TempDir() {
  // With an error code remove_all reports failure instead of throwing, which in a destructor would
  // end the process.
  std::error_code ignored;
  std::filesystem::remove_all(Utf8Path(path_), ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Utf8Path(File(name)), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(Utf8Path(File(name)), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(Utf8Path(File(name))); }

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
  std::optional<std::string> old = GetEnvironment(name);
  // Kept apart from the value, so that a variable that was set but empty is not unset at the end.
  wasSet_ = old.has_value();
  if (wasSet_) saved_ = *old;
  SetEnvironment(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironment(name_.c_str(), wasSet_ ? saved_.c_str() : nullptr); }

ClockReading FixedClock() {
  ClockReading c;
  c.year = 1995;
  c.month = 3;
  c.day = 7;
  // Tuesday, matching the date above; nothing here derives it, so change both together.
  c.dayOfWeek = 2;
  c.hour = 9;
  c.minute = 5;
  c.second = 3;
  c.hundredths = 4;
  return c;
}

TestRun::TestRun(int rows, std::uint64_t memoryBudget, int columns)
    : console(rows, kDefaultAttr, columns), run(console, memoryBudget) {
  SetProgramPath(run, dir.File("bausatz"));
  FixClock(run, FixedClock());
}

int TestRun::Start(const std::vector<std::string>& args) {
  std::vector<std::string> converted;
  for (const std::string& a : args) converted.push_back(Utf8ToCp437(a));
  // Relative names in a definition file mean the directory of the run.
  std::filesystem::path before = std::filesystem::current_path();
  // The working directory belongs to the whole process, so the old one is put back after the run.
  std::filesystem::current_path(Utf8Path(dir.path()));
  exitCode = RunProgram(run, converted, args);  // as main gives them
  std::filesystem::current_path(before);
  return exitCode;
}

}  // namespace bausatz::testing

namespace bausatz::testing {

std::string CrLfLines(const std::vector<std::string>& utf8Lines) {
  std::string out;
  for (const std::string& l : utf8Lines) out += Cp(l) + "\r\n";
  return out;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping hits count: "aa" occurs twice
  // in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

int OpenWhole(LineWriter& writer, const std::string& path, FileOffset appendAt) {
  return writer.OpenReplacement(path, {}, appendAt);
}

int CloseWhole(LineWriter& writer) {
  // A failed close returns before the commit, so incomplete contents are not put in the file's
  // place.
  if (int error = writer.Close(); error != 0) return error;
  std::set<std::string> directories;
  return writer.TakeReplacement().Commit(directories);
}

std::string StoredTail(const unsigned char* text, std::uint16_t key) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  std::string plain = Utf(StoredText(run, text, key));
  // Without a line break rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
  return plain.substr(plain.rfind('\n') + 1);
}

}  // namespace bausatz::testing

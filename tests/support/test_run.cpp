#include "support/test_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bausatz::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bausatz-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

ClockReading FixedClock() {
  ClockReading c;
  c.year = 1995;
  c.month = 3;
  c.day = 7;
  c.dayOfWeek = 2;
  c.hour = 9;
  c.minute = 5;
  c.second = 3;
  c.hundredths = 4;
  return c;
}

TestRun::TestRun(int rows, std::uint64_t memoryBudget) : console(rows), run(console, memoryBudget) {
  run.frame.programPath = dir.File("bausatz");
  run.frame.fixedClock = true;
  run.frame.clockReading = FixedClock();
}

int TestRun::Start(const std::vector<std::string>& args) {
  std::vector<std::string> converted;
  for (const std::string& a : args) converted.push_back(Utf8ToCp437(a));
  // Relative names in a definition file mean the directory of the run.
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  exitCode = RunProgram(run, converted);
  std::filesystem::current_path(before);
  return exitCode;
}

}  // namespace bausatz::testing

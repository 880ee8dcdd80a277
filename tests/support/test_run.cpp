#include "support/test_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>

namespace bausatz::testing {

// The name ends in six small letters or digits, never capitals (as
// mkdtemp's may have): a run upper-cases the paths it is given and takes,
// of several entries equal but for case, the first in name order, so two
// test directories whose names differed only in case (of two test
// processes at once) would swap the one run's files for the other's.
TempDir::TempDir() {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int tries = 0; tries < 1000; ++tries) {
    std::string name = "bausatz-test-";
    for (int k = 0; k < 6; ++k) name += kLetters[pick(random)];
    std::string path = (base / name).string();
    if (mkdir(path.c_str(), 0700) == 0) {
      path_ = path;
      return;
    }
    if (errno != EEXIST) break;
  }
  throw std::runtime_error("no test directory could be made");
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

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  wasSet_ = old != nullptr;
  if (wasSet_) saved_ = old;
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (wasSet_)
    setenv(name_.c_str(), saved_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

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

TestRun::TestRun(int rows, std::uint64_t memoryBudget, int columns)
    : console(rows, kDefaultAttr, columns), run(console, memoryBudget) {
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
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string StoredTail(const unsigned char* text, std::uint16_t key) {
  MemoryConsole console;
  bausatz::Run run(console, 1u << 20);
  UnscrambleText(run, text, key, ToParamBuf);
  std::string plain = Utf(std::string(run.frame.ParamBuf.view()));
  return plain.substr(plain.rfind('\n') + 1);
}

}  // namespace bausatz::testing

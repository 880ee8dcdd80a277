#include "support/test_system.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace bausatz::testing {

std::optional<std::string> GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

std::vector<std::string> EnvironmentNames() {
  std::vector<std::string> names;
  for (char** e = environ; *e != nullptr; ++e) names.emplace_back(*e, std::strcspn(*e, "="));
  return names;
}

// The name ends in six small letters or digits, never capitals (as
// mkdtemp's may have): a run upper-cases the paths it is given and takes,
// of several entries equal but for case, the first in name order, so two
// test directories whose names differed only in case (of two test
// processes at once) would swap the one run's files for the other's.
std::string MakeTempDirectory() {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int tries = 0; tries < 1000; ++tries) {
    std::string name = "bausatz-test-";
    for (int k = 0; k < 6; ++k) name += kLetters[pick(random)];
    std::string path = (base / name).string();
    if (mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) break;
  }
  throw std::runtime_error("no test directory could be made");
}

}  // namespace bausatz::testing

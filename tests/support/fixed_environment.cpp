// The unit tests see the environment they set themselves, not the
// caller's: no variable that tells bausatz where its files are, no
// temporary directory of the caller's, one locale and one time zone. Runs
// before any test, in every test process. The locale is C: a pure ASCII
// definition file makes a CP437 run, unless a test sets another locale.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool Steers(const std::string& name) {
  return name.rfind("BAUSATZ_", 0) == 0 || name.rfind("LC_", 0) == 0 || name == "XDG_CONFIG_HOME" || name == "TMPDIR" ||
         name == "LANG" || name == "LANGUAGE";
}

struct FixedEnvironment {
  FixedEnvironment() {
    std::vector<std::string> dropped;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string name(*e, std::strcspn(*e, "="));
      if (Steers(name)) dropped.push_back(name);
    }
    for (const std::string& name : dropped) unsetenv(name.c_str());
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
  }
};

const FixedEnvironment kFixedEnvironment;

}  // namespace

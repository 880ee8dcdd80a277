// The unit tests see the environment they set themselves, not the
// caller's: no variable that tells bausatz where its files are, no
// temporary directory of the caller's, one locale and one time zone. Runs
// before any test, in every test process. The locale is C: a pure ASCII
// definition file makes a CP437 run, unless a test sets another locale.
#include <string>
#include <vector>

#include "support/test_system.h"

namespace {

bool Steers(const std::string& name) {
  return name.rfind("BAUSATZ_", 0) == 0 || name.rfind("LC_", 0) == 0 || name == "XDG_CONFIG_HOME" || name == "TMPDIR" ||
         name == "LANG" || name == "LANGUAGE";
}

struct FixedEnvironment {
  FixedEnvironment() {
    using bausatz::testing::SetEnvironment;
    for (const std::string& name : bausatz::testing::EnvironmentNames())
      if (Steers(name)) SetEnvironment(name.c_str(), nullptr);
    SetEnvironment("LC_ALL", "C");
    SetEnvironment("TZ", "UTC");
  }
};

const FixedEnvironment kFixedEnvironment;

}  // namespace

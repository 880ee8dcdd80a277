// What the tests ask of the system beside the layer: the environment and a
// fresh directory, one file of each per platform.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bausatz::testing {

// A variable of the process's environment (UTF-8), none when unset.
std::optional<std::string> GetEnvironment(const char* name);
// Sets the variable, or unsets it for nullptr.
void SetEnvironment(const char* name, const char* value);
// The names of every variable set.
std::vector<std::string> EnvironmentNames();
// A new directory under the system's temporary directory, its path in
// UTF-8; throws when none can be made.
std::string MakeTempDirectory();

}  // namespace bausatz::testing

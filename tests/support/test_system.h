// What the tests ask of the system beside the layer: the environment and a
// fresh directory, one file of each per platform.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bausatz::testing {

// What separates the directories of PATH, and the report of a file in a
// directory that is not there (errno 2 on POSIX, the Win32 code 3 on
// Windows) and of a directory where a file was asked for.
#ifdef _WIN32
constexpr char kSearchListSeparator = ';';
constexpr int kMissingDirectoryError = 3;
constexpr const char* kMissingDirectoryReport = "DOS-Fehler #3 (Pfad nicht vorhanden)";
constexpr const char* kIsDirectoryReport = "DOS-Fehler #336 (ist ein Verzeichnis)";
#else
constexpr char kSearchListSeparator = ':';
constexpr int kMissingDirectoryError = 2;
constexpr const char* kMissingDirectoryReport = "DOS-Fehler #2 (nicht vorhanden)";
constexpr const char* kIsDirectoryReport = "DOS-Fehler #21 (ist ein Verzeichnis)";
#endif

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

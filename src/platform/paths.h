// Paths and command-line words as the system spells them: the separator of
// a path's components, the list of directories searched for a program, and
// whether a word of the command line is a path.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bausatz {

// Whether c separates the components of a path.
bool IsPathSeparator(char c);
// The separator put between a directory and a name.
char PathSeparator();
// The place of the last separator in path; npos for none.
std::size_t LastSeparator(std::string_view path);
// The directory part of path with its separator at the end, "" for none.
std::string_view DirectoryPart(std::string_view path);
// A directory and a name with one separator between them; dir is not empty.
std::string JoinPath(std::string_view dir, std::string_view name);

// The directories of the search list for programs, in order, empty
// entries included; none when the list is not set.
std::optional<std::vector<std::string>> SearchDirectories();

// Whether a command-line word that begins with an option lead is rather an
// absolute path with a directory in it (a leading "/" on this system).
bool IsAbsolutePathWord(std::string_view word);

}  // namespace bausatz

// The layer's own types for files, which the parts above pass on without
// knowing the system below: a handle of an open file, a place in a file,
// the permission bits of a new file, and the identity of a file on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bausatz {

// An open file of the system: wide enough for a descriptor and for a
// handle that is a pointer; kNoFile (-1, which is no descriptor and no
// valid handle) for none.
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

// A place in a file or a length: 64 bits on every system.
using FileOffset = std::int64_t;

// The permission bits a new file gets (read and write for owner, group
// and others as 0666 says), before the process's mask.
using FileMode = std::uint32_t;

// The file a name leads to, whatever the name: two names are the same file
// when their identities are equal.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Not errno values: a link the run does not follow (a stranger's link in a
// sticky directory that everyone may write), and a name whose entry changed
// since its place was found (checked where the directory is shared).
constexpr int kLinkNotFollowed = -1;
constexpr int kNameChanged = -2;

// The identity of the file at a path on disk, links followed; none when
// nothing is there.
std::optional<FileIdentity> IdentityOfPath(const std::string& diskPath);

}  // namespace bausatz

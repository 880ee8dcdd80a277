// The system's error numbers: a few German words for the common ones, and
// the errors the run tells apart, whatever numbers the system gives them.
#pragma once

#include <string_view>

namespace bausatz {

// The meaning of an errno value in UTF-8, or empty for a number without one.
std::string_view ErrorReason(int code);
// Whether the code says that a file, or a directory on its path, is not
// there (rather than that it cannot be read).
bool MeansNotFound(int code);

// The numbers the run reports a refusal of its own with: access denied (a
// link it does not follow) and a name taken (an entry that changed); and
// the layer's report of a file that ended before the bytes it was said to
// hold.
int AccessDeniedCode();
int NameTakenCode();
int FileShrankCode();
// Whether the code says that another process holds the lock
// (FileLock::Acquire).
bool MeansHeldByOther(int code);

}  // namespace bausatz

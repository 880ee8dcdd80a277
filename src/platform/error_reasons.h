// A few German words for the common system error numbers.
#pragma once

#include <string_view>

namespace bausatz {

// The meaning of an errno value in UTF-8, or empty for a number without one.
std::string_view ErrorReason(int code);
// Whether the code says that a file, or a directory on its path, is not
// there (rather than that it cannot be read).
bool MeansNotFound(int code);

}  // namespace bausatz

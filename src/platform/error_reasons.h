// A few German words for the common system error numbers.
#pragma once

#include <string_view>

namespace bausatz {

// The meaning of an errno value in UTF-8, or empty for a number without one.
std::string_view ErrorReason(int code);

}  // namespace bausatz

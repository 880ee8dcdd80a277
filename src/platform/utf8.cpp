/*
 * Appends one code point as UTF-8; utf8proc gives length 0 outside Unicode's range, so nothing is
 * added then.
 */
#include "platform/utf8.h"

#include <utf8proc.h>

namespace bausatz {

void AppendUtf8(std::string& out, char32_t cp) {
  utf8proc_uint8_t buf[4];
  utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

}  // namespace bausatz

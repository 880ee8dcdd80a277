/*
 * Decides from the environment alone whether the locale's codeset is UTF-8, without calling
 * setlocale.
 */
#include "platform/locale.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace bausatz {

bool LocaleIsUtf8() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      // The first variable set decides, even without a codeset: LC_ALL=C gives false although LANG
      // may be de_DE.UTF-8.
      break;
    }
  }
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = locale.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));  // de_DE.UTF-8@euro
  std::string folded;
  for (char c : codeset) folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return folded == "utf-8" || folded == "utf8";
}

}  // namespace bausatz

// Windows tools write UTF-8 today: without a locale named in the
// environment (as POSIX shells on Windows set it) the answer is UTF-8.
#include "platform/locale.h"

#include <string>
#include <string_view>

#include "platform/win/win_text.h"

namespace bausatz {

bool LocaleIsUtf8() {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = win::Environment(name);
    if (!locale.empty()) break;
  }
  if (locale.empty()) return true;
  const std::size_t dot = locale.find('.');
  if (dot == std::string::npos) return false;
  std::string_view codeset = std::string_view(locale).substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (char c : codeset) folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return folded == "utf-8" || folded == "utf8";
}

}  // namespace bausatz

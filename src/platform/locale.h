// The codeset of the user's locale, as the environment names it.
#pragma once

namespace bausatz {

// Whether the locale is a UTF-8 one: the first non-empty of LC_ALL,
// LC_CTYPE and LANG names the codeset UTF-8 or utf8 (in any letter case)
// after its ".", as in de_DE.UTF-8 or C.utf8.
bool LocaleIsUtf8();

}  // namespace bausatz

// The tokens of header and marker lines: runs of characters other than
// blanks and tabs. Double quotes hold blanks and tabs and are taken out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fixed_string.h"

namespace bausatz {

struct Tokenizer {
  std::string_view tokenLine;  // the line being scanned
  std::uint32_t TokenPos = 1;  // 1-based position in tokenLine
  Str79 Token;
  // The token as typed: quotes taken out, neither upper-cased nor cut; a
  // view into tokenLine or unquoted, until the next token is scanned.
  std::string_view TokenText;
  std::string unquoted;     // a token that held quotes, without them
  std::string tokenQuoted;  // for each byte of Token: 'q' inside quotes; empty when it held none
};

enum class TokenScan { None, Token, UnclosedQuote };

// Scans the next token of tokenLine from TokenPos: upper-cased (a to z
// only) and cut into Token, as typed into TokenText. A ":" where a token
// would begin ends the line; an unclosed quote gives no token.
TokenScan ScanToken(Tokenizer& t);

}  // namespace bausatz

// The token scanner of header and marker lines.
#include "text/tokens.h"

#include "platform/cp437.h"

namespace bausatz {

namespace {

bool IsTokenBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

TokenScan ScanToken(Tokenizer& t) {
  const std::string_view line = t.tokenLine;
  t.Token.Clear();
  t.TokenText = {};
  t.tokenQuoted.clear();
  std::size_t at = t.TokenPos - 1u;  // 0-based
  while (at < line.size() && IsTokenBlank(line[at])) ++at;
  t.TokenPos = static_cast<std::uint32_t>(at + 1);
  if (at >= line.size()) return TokenScan::None;
  if (line[at] == ':') {
    t.TokenPos = static_cast<std::uint32_t>(line.size() + 1);
    return TokenScan::None;
  }
  std::size_t end = at;  // tokens are short: a plain walk beats a search call
  bool quote = false;
  while (end < line.size() && !IsTokenBlank(line[end])) quote |= line[end++] == '"';
  if (!quote) {
    t.TokenText = line.substr(at, end - at);
  } else {
    // Double quotes hold blanks and tabs; they are not part of the token.
    std::string& text = t.unquoted;
    text.clear();
    bool inside = false;
    for (end = at; end < line.size() && (inside || !IsTokenBlank(line[end])); ++end) {
      if (line[end] == '"') {
        inside = !inside;
        continue;
      }
      text.push_back(line[end]);
      t.tokenQuoted.push_back(inside ? 'q' : ' ');
    }
    t.TokenPos = static_cast<std::uint32_t>(end + 1);
    if (inside) {
      t.tokenQuoted.clear();
      return TokenScan::UnclosedQuote;
    }
    t.TokenText = text;
  }
  t.Token = t.TokenText;  // cut to 79
  if (!t.tokenQuoted.empty()) t.tokenQuoted.resize(t.Token.size());
  for (std::size_t i = 0; i < t.Token.size(); ++i) t.Token[i] = UpcaseAsciiChar(t.Token[i]);
  t.TokenPos = static_cast<std::uint32_t>(end + 1);
  return TokenScan::Token;
}

}  // namespace bausatz

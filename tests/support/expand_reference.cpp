// The expansion as first written: every step of the walk on a fresh
// upper-cased copy of the line, without any shortcut. Tests and the expand
// fuzz target hold ExpandLine against it.
#include "support/expand_reference.h"

#include <algorithm>
#include <string>

#include "support/run_access.h"
#include "texts/stored_texts.h"

namespace bausatz::testing {

namespace {

// One placeholder is replaced at most as often as the line held it as
// written (overlapping places counted too), and 255 times more.
std::size_t ReplacementBound(std::string_view written, std::string_view name) {
  std::size_t count = 0;
  for (std::size_t at = written.find(name); at != std::string_view::npos; at = written.find(name, at + 1)) ++count;
  return count + 255;
}

unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

bool IsWordChar(unsigned char c) {
  c = AsciiUpper(c);
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '_';
}

// The d-th word of the text; separators count as no word.
std::string SelectWord(std::string_view text, int d) {
  int word = 0;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (!IsWordChar(c)) continue;
    if (i == 0 || !IsWordChar(static_cast<unsigned char>(text[i - 1]))) ++word;
    if (word == d) out.push_back(text[i]);
  }
  return out;
}

struct Expansion {
  Run& run;
  std::string& line;
  std::size_t P = 0;  // 1-based position of the placeholder, 0 for none
  std::size_t N = 0;  // its length with the format characters consumed

  // The character behind the placeholder, ASCII upper-cased; CR at the end.
  unsigned char CharAfterPlaceholder() const {
    std::size_t at = P + N;  // 1-based position just behind
    return at <= line.size() ? AsciiUpper(static_cast<unsigned char>(line[at - 1])) : '\r';
  }
};

std::string Decimal(unsigned value) { return std::to_string(value); }

// The forms of the built-ins 1 to 8 and of user macros (index 0).
void Form(Expansion& x, int index, unsigned char F, std::string& R) {
  const ClockReading f = ClockValues(x.run);
  int count = 255;
  bool unchanged = false;
  if (F == '1') {
    if (index <= 1) {
      count = 1;
    } else {
      unchanged = true;
      if (index == 4 && f.dayOfWeek == 0) R = "7";
    }
    ++x.N;
  } else if (F == '2' || F == '3') {
    count = F - '0';
    ++x.N;
  } else if (index == 1) {
    unchanged = true;
  }
  if (unchanged) return;
  switch (index) {
    case 0:
      if (count != 255) R = R.substr(0, static_cast<std::size_t>(count));
      break;
    case 1: R.erase(0, std::min<std::size_t>(R.size(), static_cast<std::size_t>(4 - count))); break;
    case 4: R = std::string(WeekdayName(x.run, f.dayOfWeek).substr(0, static_cast<std::size_t>(count))); break;
    default:
      if (index == 2 && count != 2)
        R = std::string(MonthName(x.run, f.month).substr(0, static_cast<std::size_t>(count)));
      else if (R.size() == 1)
        R = "0" + R;
  }
}

std::string ClockValue(const ClockReading& c, int index) {
  const std::uint16_t values[] = {0, c.year, c.month, c.day, c.dayOfWeek, c.hour, c.minute, c.second, c.hundredths};
  return Decimal(values[index]);
}

}  // namespace

bool ReferenceExpandLine(Run& run, std::string& line) {
  const TextLine* cursor = FirstMacro(run);
  Expansion x{run, line};
  int I = PlaceholderCount;
  std::size_t replaced = 0;          // replacements of the current name
  std::size_t bound = 0;             // and how many it may have
  const TextLine* counted = cursor;  // the macro they were counted for
  bool cut = false;
  const std::string written = UpcaseGerman(line);  // the line as it came
  for (;;) {
    if (line.find('%') == std::string::npos) return cut;
    std::string upper = UpcaseGerman(line);
    x.P = 0;
    if (I >= 1) {
      std::size_t at = upper.find(PlaceholderName(run, I));
      x.P = at == std::string::npos ? 0 : at + 1;
      x.N = 4;
    } else {
      while (cursor != nullptr && x.P == 0) {
        std::string_view text = View(cursor->text);
        x.N = static_cast<unsigned char>(text[0]);
        std::size_t at = upper.find(UpcaseGerman(text.substr(1, x.N)));
        x.P = at == std::string::npos ? 0 : at + 1;
        if (x.P == 0) cursor = cursor->next;
      }
      if (cursor != counted) {
        counted = cursor;
        replaced = 0;
      }
    }
    unsigned char F = 0;
    if (x.P != 0) {
      F = x.CharAfterPlaceholder();
      if (F >= 'A' && F <= 'Z') x.P = 0;
    }
    if (x.P != 0 && replaced == 0)
      bound = ReplacementBound(written,
                               upper.substr(x.P - 1, I >= 1 ? 4 : static_cast<unsigned char>(View(cursor->text)[0])));
    if (x.P != 0 && ++replaced > bound) {
      x.P = 0;
      if (I == 0) {
        cursor = cursor->next;
        continue;
      }
    }
    if (x.P == 0) {
      if (I == 0) return cut;
      --I;
      replaced = 0;
      continue;
    }
    std::string R;
    switch (I) {
      case 9:
        R = std::string(PlaceholderName(run, 3)) + "." + std::string(PlaceholderName(run, 2)) + "2." +
            std::string(PlaceholderName(run, 1)) + "2";
        break;
      case 10: R = std::string(PlaceholderName(run, 5)) + ":" + std::string(PlaceholderName(run, 6)); break;
      case 11: R = StoredText(run, texts::kFixedText, texts::kFixedTextKey); break;
      case 0: {
        std::string_view text = View(cursor->text);
        std::size_t n = static_cast<unsigned char>(text[0]);
        R = std::string(text.size() > n + 2 ? text.substr(n + 2) : std::string_view());
        std::size_t behind = x.P + x.N;  // 1-based position of F
        if (behind + 1 <= line.size() && F == '0' && line[behind] >= '0' && line[behind] <= '9') {
          int d = line[behind] - '0';
          if (d != 0) R = SelectWord(R, d);
          x.N += 2;
          F = x.CharAfterPlaceholder();
        }
        Form(x, 0, F, R);
        break;
      }
      default: R = ClockValue(ClockValues(run), I); Form(x, I, F, R);
    }
    line.erase(x.P - 1, x.N);
    line.insert(x.P - 1, R);
    if (line.size() > kLineBytes) {
      line.resize(kLineBytes);
      cut = true;
    }
  }
}

}  // namespace bausatz::testing

// Expansion of the placeholders in a line: the built-ins from index 11
// down to 1, then the user macros in list order.
#include <algorithm>
#include <string>

#include "frame/run.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// One placeholder is replaced at most as often as the line held it as
// written, and this many times more: every place of a name that the line
// had is replaced, however long the line, while values that bring back
// names (their own, or names of later macros, doubling at each step) end
// after a bounded number of steps.
constexpr std::size_t kExtraReplacements = 255;

// Where the upper-cased line holds the name, from `from` on (overlapping
// places counted too).
std::size_t Occurrences(std::string_view upper, std::string_view name, std::size_t from) {
  std::size_t count = 0;
  for (std::size_t at = upper.find(name, from); at != std::string_view::npos; at = upper.find(name, at + 1)) ++count;
  return count;
}

unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// The d-th word of the text; separators count as no word.
std::string SelectWord(Encoding e, std::string_view text, int d) {
  int word = 0;
  bool inWord = false;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    TextChar c = CharAt(e, text, i);
    bool wordChar = IsWordChar(e, c);
    if (wordChar && !inWord) ++word;
    if (wordChar && word == d) out.append(text.substr(i, c.length));
    inWord = wordChar;
    i += c.length;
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
  const FrameState& f = x.run.frame;
  int count = 255;
  bool unchanged = false;
  if (F == '1') {
    if (index <= 1) {
      count = 1;
    } else {
      unchanged = true;
      if (index == 4 && f.DayOfWeek == 0) R = "7";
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
    case 0:  // 255 means the whole value, however long
      if (count != 255) R.resize(CutToChars(f.TextEncoding, R, static_cast<std::size_t>(count)));
      break;
    case 1: R.erase(0, std::min<std::size_t>(R.size(), static_cast<std::size_t>(4 - count))); break;
    case 4: R = Local(x.run, WeekdayName(x.run, f.DayOfWeek).substr(0, static_cast<std::size_t>(count))); break;
    default:
      if (index == 2 && count != 2)
        R = Local(x.run, MonthName(x.run, f.Month).substr(0, static_cast<std::size_t>(count)));
      else if (R.size() == 1)
        R = "0" + R;
  }
}

std::string ClockValue(const FrameState& f, int index) {
  const std::uint16_t values[] = {0, f.Year, f.Month, f.Day, f.DayOfWeek, f.Hour, f.Minute, f.Second, f.Hundredths};
  return Decimal(values[index]);
}

}  // namespace

const NameStartTable& NameStarts(Run& run) {
  NameStartTable& t = run.macros.nameStarts;
  const TextLine* head = run.macros.MacroList;
  const bool current = t.ready && t.head == head && (t.last == nullptr ? head == nullptr : t.last->next == nullptr) &&
                       t.names == run.frame.PlaceholderNames;
  if (current) return t;
  std::array<bool, 256> second{};  // the upper-cased second characters of the names
  bool everyPercent = false;
  auto note = [&](std::string_view name) {
    if (name.size() < 2 || name[0] != '%')
      everyPercent = true;
    else
      second[UpcaseGermanChar(static_cast<unsigned char>(name[1]))] = true;
  };
  for (int i = 1; i <= PlaceholderCount; ++i) note(PlaceholderName(run, i));
  t.last = nullptr;
  for (const TextLine* l = head; l != nullptr; l = l->next) {
    std::string_view text = View(l->text);
    note(text.empty() ? text : text.substr(1, static_cast<unsigned char>(text[0])));
    t.last = l;
  }
  for (int c = 0; c < 256; ++c) t.after[c] = second[UpcaseGermanChar(static_cast<unsigned char>(c))];
  t.everyPercent = everyPercent;
  t.head = head;
  t.names = run.frame.PlaceholderNames;
  t.ready = true;
  return t;
}

bool MayHoldName(Run& run, std::string_view line) { return MayHoldName(NameStarts(run), line); }

namespace {

// The upper-cased copy made again where the line changed: from the byte
// at `at` (the placeholder's place) to behind the `length` bytes put in.
// A byte's upper-cased form depends on the bytes before it only through a
// run of C3 bytes (the lead of ä ö ü in UTF-8), so the copy is made again
// from the start of the run in front of `at` to the first byte behind the
// new bytes that ends such a run.
void Reupcase(Encoding e, const std::string& line, std::string& upper, std::size_t at, std::size_t length) {
  std::size_t from = at;
  while (from > 0 && static_cast<unsigned char>(line[from - 1]) == 0xC3) --from;
  std::size_t to = std::min(at + length, line.size());
  while (to < line.size() && static_cast<unsigned char>(line[to]) == 0xC3) ++to;
  to = std::min(to + 1, line.size());
  const std::string part = UpcaseNames(e, std::string_view(line).substr(from, to - from));
  upper.replace(from, to - from, part);
}

}  // namespace

bool ExpandLine(Run& run, std::string& line) {
  TextLine*& cursor = run.macros.MacroCursor;
  cursor = run.macros.MacroList;
  if (!MayHoldName(run, line)) return false;  // nothing to expand: the line stays as it is
  // What a name gives is text in the run's encoding; deciding it may make
  // the macro list anew, so the cursor starts on the list as it is then.
  EnsureRunEncoding(run);
  cursor = run.macros.MacroList;
  const Encoding e = run.frame.TextEncoding;
  Expansion x{run, line};
  int I = PlaceholderCount;
  std::size_t replaced = 0;          // replacements of the current name
  std::size_t bound = 0;             // and how many it may have
  const TextLine* counted = cursor;  // the macro they were counted for
  std::size_t from = 0;              // no occurrence of the current name begins before this byte
  bool cut = false;
  std::string upper = UpcaseNames(e, line);  // kept in step with the line
  const std::string written = upper;         // the line as it came, upper-cased
  for (;;) {
    if (line.find('%') == std::string::npos) return cut;
    x.P = 0;
    std::size_t nameBytes = 4;
    if (I >= 1) {
      std::size_t at = upper.find(PlaceholderName(run, I), from);
      x.P = at == std::string::npos ? 0 : at + 1;
      x.N = 4;
    } else {
      while (cursor != nullptr && x.P == 0) {
        std::string_view text = View(cursor->text);
        x.N = nameBytes = static_cast<unsigned char>(text[0]);
        std::size_t at = upper.find(UpcaseNames(e, text.substr(1, x.N)), from);
        x.P = at == std::string::npos ? 0 : at + 1;
        if (x.P == 0) {
          cursor = cursor->next;
          from = 0;
        }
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
    if (x.P != 0) {
      if (replaced == 0) {
        bound = Occurrences(written, std::string_view(upper).substr(x.P - 1, nameBytes), 0) + kExtraReplacements;
      }
      if (++replaced > bound) {
        x.P = 0;
        if (I == 0) {
          cursor = cursor->next;
          from = 0;
          continue;
        }
      }
    }
    if (x.P == 0) {
      if (I == 0) return cut;
      --I;
      replaced = 0;
      from = 0;
      continue;
    }
    std::string R;
    switch (I) {
      case 9:
        R = std::string(PlaceholderName(run, 3)) + "." + std::string(PlaceholderName(run, 2)) + "2." +
            std::string(PlaceholderName(run, 1)) + "2";
        break;
      case 10: R = std::string(PlaceholderName(run, 5)) + ":" + std::string(PlaceholderName(run, 6)); break;
      case 11:
        UnscrambleText(run, texts::kFixedText, texts::kFixedTextKey, ToParamBuf);
        R = run.frame.ParamBuf.str();
        break;
      case 0: {
        std::string_view text = View(cursor->text);
        std::size_t n = static_cast<unsigned char>(text[0]);
        R = std::string(text.size() > n + 2 ? text.substr(n + 2) : std::string_view());
        std::size_t behind = x.P + x.N;  // 1-based position of F
        if (behind + 1 <= line.size() && F == '0' && line[behind] >= '0' && line[behind] <= '9') {
          int d = line[behind] - '0';
          if (d != 0) R = SelectWord(e, R, d);
          x.N += 2;
          F = x.CharAfterPlaceholder();
        }
        Form(x, 0, F, R);
        break;
      }
      default: R = ClockValue(run.frame, I); Form(x, I, F, R);
    }
    const std::size_t at = x.P - 1;
    line.replace(at, x.N, R);
    if (line.size() > kLineBytes) {
      line.resize(CutToBytes(e, line, kLineBytes));  // what the insertion pushed beyond the line's bytes
      cut = true;
    }
    upper.replace(at, x.N, R);
    upper.resize(line.size());
    Reupcase(e, line, upper, at, R.size());
    // The bytes in front of the placeholder stayed: an occurrence there now
    // reaches into what was put in.
    from = at >= nameBytes - 1 ? at - (nameBytes - 1) : 0;
  }
}

}  // namespace bausatz

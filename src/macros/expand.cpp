// Expansion of the placeholders in a line: the built-ins (a table of what
// each makes and which forms it takes) from the last to the first, then
// the user macros in list order.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "macros/macros.h"
#include "platform/cp437.h"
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
  const MacroParts& run;
  std::string& line;
  std::size_t P = 0;  // 1-based position of the placeholder, 0 for none
  std::size_t N = 0;  // its length with the format characters consumed

  // The character behind the placeholder, ASCII upper-cased; CR at the end.
  unsigned char CharAfterPlaceholder() const {
    std::size_t at = P + N;  // 1-based position just behind
    return at <= line.size() ? UpcaseAsciiChar(static_cast<unsigned char>(line[at - 1])) : '\r';
  }
};

// Which forms a format character 1, 2 or 3 behind a name selects; a name
// followed by none takes the form in "else".
enum class FormRule : std::uint8_t {
  None,         // the character is no part of the placeholder
  Chars,        // 1 to 3: that many characters; else the whole value (a user macro)
  LastDigits,   // 1 to 3: that many last digits of four; else the whole number
  TwoDigits,    // 1: the number as it is; else two digits
  MonthName,    // 1: the number; 2: two digits; 3: the name's first three letters; else the name
  WeekdayName,  // 1: the number, Sunday as 7; 2, 3: the name's first letters; else the name
};

// Where a built-in's value comes from.
enum class Source : std::uint8_t {
  Clock,      // a clock value of the run, in decimal
  Names,      // other placeholders' names, each followed by a text, expanded in their turn
  FixedText,  // the stored fixed text
};

struct NamePart {
  int name;               // the placeholder whose name stands here (0: none)
  std::string_view text;  // what follows it
};

// A built-in placeholder: how its value is made and which forms it takes.
struct Placeholder {
  Source source;
  FormRule form;
  std::uint16_t ClockValues::*clock;  // Source::Clock: the value
  std::array<NamePart, 3> parts;      // Source::Names: the names and texts in order
};

// The built-ins in the order of their names in the stored table (row i
// for name i + 1); expansion takes them from the last to the first.
constexpr Placeholder kPlaceholders[] = {
    {Source::Clock, FormRule::LastDigits, &ClockValues::Year, {}},
    {Source::Clock, FormRule::MonthName, &ClockValues::Month, {}},
    {Source::Clock, FormRule::TwoDigits, &ClockValues::Day, {}},
    {Source::Clock, FormRule::WeekdayName, &ClockValues::DayOfWeek, {}},
    {Source::Clock, FormRule::TwoDigits, &ClockValues::Hour, {}},
    {Source::Clock, FormRule::TwoDigits, &ClockValues::Minute, {}},
    {Source::Clock, FormRule::TwoDigits, &ClockValues::Second, {}},
    {Source::Clock, FormRule::TwoDigits, &ClockValues::Hundredths, {}},
    {Source::Names, FormRule::None, nullptr, {{{3, "."}, {2, "2."}, {1, "2"}}}},  // the date
    {Source::Names, FormRule::None, nullptr, {{{5, ":"}, {6, ""}}}},              // the time
    {Source::FixedText, FormRule::None, nullptr, {}},
};
static_assert(std::size(kPlaceholders) == PlaceholderCount);

// Applies the form the character F selects to the value R; a format
// character taken becomes part of the placeholder.
void Form(Expansion& x, FormRule rule, unsigned char F, std::string& R) {
  if (rule == FormRule::None) return;
  const bool formChar = F >= '1' && F <= '3';
  if (formChar) ++x.N;
  const std::size_t count = formChar ? static_cast<std::size_t>(F - '0') : 255;  // 255: the whole
  switch (rule) {
    case FormRule::None: break;
    case FormRule::Chars:
      if (formChar) R.resize(CutToChars(x.run.screen.TextEncoding, R, count));
      break;
    case FormRule::LastDigits:
      if (formChar) R.erase(0, std::min<std::size_t>(R.size(), 4 - count));
      break;
    case FormRule::TwoDigits:
      if (count != 1 && R.size() == 1) R = "0" + R;
      break;
    case FormRule::MonthName:
      if (count == 2 && R.size() == 1)
        R = "0" + R;
      else if (count != 1 && count != 2)
        R = Local(x.run.screen, MonthName(x.run, x.run.clock.Month).substr(0, count));
      break;
    case FormRule::WeekdayName:
      if (count != 1)
        R = Local(x.run.screen, WeekdayName(x.run, x.run.clock.DayOfWeek).substr(0, count));
      else if (x.run.clock.DayOfWeek == 0)
        R = "7";
      break;
  }
}

// The value of the built-in placeholder `index`, before its form.
std::string BuiltInValue(const MacroParts& run, int index) {
  const Placeholder& p = kPlaceholders[index - 1];
  switch (p.source) {
    case Source::Clock: return std::to_string(run.clock.*p.clock);
    case Source::Names: {
      std::string R;
      for (const NamePart& part : p.parts) {
        if (part.name == 0) break;
        R.append(PlaceholderName(run, part.name)).append(part.text);
      }
      return R;
    }
    case Source::FixedText: return StoredText(run.screen, texts::kFixedText, texts::kFixedTextKey);
  }
  return {};
}

}  // namespace

const NameStartTable& NameStarts(const MacroParts& run) {
  NameStartTable& t = run.macros.nameStarts;
  const TextLine* head = run.macros.MacroList;
  const bool current = t.ready && t.head == head && (t.last == nullptr ? head == nullptr : t.last->next == nullptr) &&
                       t.names == run.macros.PlaceholderNames;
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
  t.names = run.macros.PlaceholderNames;
  t.ready = true;
  return t;
}

bool MayHoldName(const MacroParts& run, std::string_view line) { return MayHoldName(NameStarts(run), line); }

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

bool ExpandLine(const MacroParts& run, std::string& line) {
  TextLine*& cursor = run.macros.MacroCursor;
  cursor = run.macros.MacroList;
  if (!MayHoldName(run, line)) return false;  // nothing to expand: the line stays as it is
  // What a name gives is text in the run's encoding; deciding it may make
  // the macro list anew, so the cursor starts on the list as it is then.
  // While the definition file is read: decided now, looking ahead in the
  // file, when the reader has not yet met a byte above 7F.
  if (!run.encoding.Decided()) run.encoding.Decide(run.files.InFile.DecideAhead());
  cursor = run.macros.MacroList;
  const Encoding e = run.screen.TextEncoding;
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
    if (I >= 1) {
      R = BuiltInValue(run, I);
      Form(x, kPlaceholders[I - 1].form, F, R);
    } else {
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
      Form(x, FormRule::Chars, F, R);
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

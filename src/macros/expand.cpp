// Expansion of the placeholders in CurrentLine: the built-ins from index
// 11 down to 1, then the user macros in list order.
#include <string>

#include "frame/run.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// One placeholder is replaced at most this often in one line. A line of
// 255 characters cannot hold more genuine occurrences; only a macro whose
// value brings back its own name gets this far, and the bound ends it.
constexpr int kMaxReplacementsPerName = 255;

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
  Str255& line;
  std::size_t P = 0;  // 1-based position of the placeholder, 0 for none
  std::size_t N = 0;  // its length with the format characters consumed

  // The character behind the placeholder, ASCII upper-cased; CR at the end.
  unsigned char CharAfterPlaceholder() const {
    std::size_t at = P + N;  // 1-based position just behind
    return at <= line.size() ? AsciiUpper(line.At(at - 1)) : '\r';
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
    case 0: R.resize(CutToChars(f.TextEncoding, R, static_cast<std::size_t>(count))); break;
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

namespace {}  // namespace

bool MayHoldName(Run& run, std::string_view line) { return MayHoldName(NameStarts(run), line); }

void ExpandLine(Run& run) {
  Str255& line = run.frame.CurrentLine;
  TextLine*& cursor = run.macros.MacroCursor;
  cursor = run.macros.MacroList;
  if (!MayHoldName(run, line)) return;  // nothing to expand: the line stays as it is
  // What a name gives is text in the run's encoding; deciding it may make
  // the macro list anew, so the cursor starts on the list as it is then.
  EnsureRunEncoding(run);
  cursor = run.macros.MacroList;
  const Encoding e = run.frame.TextEncoding;
  Expansion x{run, line};
  int I = PlaceholderCount;
  int replaced = 0;                          // replacements of the current name
  const TextLine* counted = cursor;          // the macro they were counted for
  std::string upper = UpcaseNames(e, line);  // made again only when the line changes
  for (;;) {
    if (line.view().find('%') == std::string_view::npos) return;
    x.P = 0;
    if (I >= 1) {
      std::size_t at = upper.find(PlaceholderName(run, I));
      x.P = at == std::string::npos ? 0 : at + 1;
      x.N = 4;
    } else {
      while (cursor != nullptr && x.P == 0) {
        std::string_view text = View(cursor->text);
        x.N = static_cast<unsigned char>(text[0]);
        std::size_t at = upper.find(UpcaseNames(e, text.substr(1, x.N)));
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
    if (x.P != 0 && ++replaced > kMaxReplacementsPerName) {
      x.P = 0;
      if (I == 0) {
        cursor = cursor->next;
        continue;
      }
    }
    if (x.P == 0) {
      if (I == 0) return;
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
    line.Erase(x.P - 1, x.N);
    line.Insert(x.P - 1, R);
    upper = UpcaseNames(e, line);
  }
}

}  // namespace bausatz

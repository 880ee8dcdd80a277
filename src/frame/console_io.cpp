// The console routines: text, lines and cells, key prompts, line input
// and the erasing of lines shown before.
#include <algorithm>

#include "frame/run.h"
#include "texts/stored_texts.h"

namespace bausatz {

void WriteText(Run& run, std::string_view text) { run.console.Write(text); }

void WriteLine(Run& run, std::string_view text) {
  run.console.Write(text);
  run.console.Write("\r\n");
}

int ScreenRowsOf(std::size_t length) {
  return static_cast<int>(std::min<std::size_t>(length / kScreenColumns, 1000)) + 1;
}

void WriteCell(Run& run, unsigned char c) { run.console.PutCell(c); }

void ClearToEol(Run& run) { run.console.ClearEol(); }

void GotoColumn(Run& run, int column) { run.console.GotoXY(column, run.console.WhereY()); }

void SetTextAttr(Run& run, std::uint8_t attr) { run.console.SetAttr(attr); }

void RestoreTextAttr(Run& run) { run.console.SetAttr(run.console.StartAttr()); }

unsigned char ReadKey(Run& run) {
  int k = run.console.ReadKey();
  if (k & kUnicodeKey) k = 0xFF;  // a character above 7F of a UTF-8 run: a key without a command
  if (k >= 'a' && k <= 'z') k -= 32;
  return static_cast<unsigned char>(k);
}

namespace {

unsigned char TakePromptKey(Run& run) {
  unsigned char k = ReadKey(run);
  run.console.GotoXY(1, run.console.WhereY());
  run.console.ClearEol();
  return k;
}

}  // namespace

unsigned char PromptKey(Run& run, std::string_view prompt) {
  WriteText(run, prompt);
  return TakePromptKey(run);
}

unsigned char PromptKey(Run& run, const unsigned char* scrambled, std::uint16_t key) {
  UnscrambleText(run, scrambled, key, ToConsoleText);
  return TakePromptKey(run);
}

void WaitForKey(Run& run) {
  if (!run.console.HasTerminal()) return;  // nobody to press a key: the run goes on
  PromptKey(run, texts::kKeyWaitPrompt, texts::kKeyWaitPromptKey);
}

void ReadInputLine(Run& run, Str255& text, std::uint8_t width, std::uint64_t& lineCount) {
  constexpr std::size_t kMaxTyped = 126;
  Console& con = run.console;
  const Encoding e = run.frame.TextEncoding;
  text.SetEncoding(e);
  text.Clear();
  con.ShowCursor(true);
  // One step back over the last typed character, across a row's start.
  auto stepBack = [&] {
    if (con.WhereX() > 1) {
      con.GotoXY(con.WhereX() - 1, con.WhereY());
    } else if (con.WhereY() > 1) {
      con.GotoXY(kScreenColumns, con.WhereY() - 1);
    }
    int col = con.WhereX(), row = con.WhereY();
    con.PutCell(' ');
    con.GotoXY(col, row);
  };
  // Takes the last character off, and its columns off the screen.
  auto takeBack = [&] {
    std::string_view v = text.view();
    std::size_t start = v.size() - 1;
    while (e == Encoding::Utf8 && start > 0 && v.size() - start < 4 &&
           (static_cast<unsigned char>(v[start]) & 0xC0) == 0x80)
      --start;
    std::size_t width = DisplayWidth(e, v.substr(start));
    text.Truncate(start);
    for (std::size_t i = 0; i < width; ++i) stepBack();
  };
  for (;;) {
    int k = con.ReadKey();
    if (con.InputEnded()) break;  // nobody can type: the line ends as it stands
    if (k == 0) {
      con.ReadKey();  // the scan code of a key without character
      continue;
    }
    if (k == kKeyEnter) break;
    if (k == kKeyBackspace) {
      if (!text.empty()) takeBack();
      continue;
    }
    if (k == kKeyEsc) {
      while (!text.empty()) takeBack();
      continue;
    }
    std::string typed;  // the character in the run's encoding
    if (k & kUnicodeKey) {
      auto cp = static_cast<char32_t>(k & ~kUnicodeKey);
      if (cp < 0xA0) continue;  // a C1 control is no text
      if (e == Encoding::Utf8) {
        AppendUtf8(typed, cp);
      } else {
        int code = UnicodeToCp437(cp);
        if (code < 0x80) continue;  // no CP437 cell
        typed.assign(1, static_cast<char>(code));
      }
    } else {
      if (k < 0x20 || k == 0x7F) continue;
      typed.assign(1, static_cast<char>(k));
    }
    if (text.Chars() >= kMaxTyped) continue;
    text.Append(typed);
    con.Write(typed);
  }
  con.Write("\r\n");
  con.ShowCursor(false);
  ++lineCount;
  if (DisplayWidth(e, text) > width) ++lineCount;
}

void EraseLinesUp(Run& run, std::uint64_t count, std::uint8_t column) {
  Console& con = run.console;
  if (column == 255) column = 0;
  int first = column + 1;
  while (count > 0 && con.WhereY() > 1) {
    if (first < 80) {
      con.GotoXY(first, con.WhereY() - 1);
      con.ClearEol();
    } else {
      con.GotoXY(1, con.WhereY() - 1);
    }
    --count;
  }
}

}  // namespace bausatz

// The console routines: text, lines and cells, key prompts, line input
// and the erasing of lines shown before.
#include "ui/console_io.h"

#include <algorithm>

#include "platform/cp437.h"
#include "report/report.h"
#include "report/unscramble.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// Clears the row of the cursor and the rows its line wrapped from, and
// leaves the cursor at column 1 of the line's first row.
void ClearCursorLine(Console& con) {
  const std::int64_t lineStart = con.LineStartMark();
  con.GotoXY(1, con.WhereY());
  con.ClearEol();
  while (con.LineMark() > lineStart && con.WhereY() > 1) {
    con.GotoXY(1, con.WhereY() - 1);
    con.ClearEol();
  }
}

}  // namespace

void AskCancel(Screen& screen) {
  Console& con = screen.console;
  ClearCursorLine(con);
  ShowStoredText(screen, texts::kCancelQuestion, texts::kCancelQuestionKey);
  for (;;) {
    int k = con.ReadKey();
    if (k == 0) {
      if (con.ReadKey() != kScanResize) continue;  // an extended key answers nothing
      ClearCursorLine(con);
      ShowStoredText(screen, texts::kCancelQuestion, texts::kCancelQuestionKey);
      continue;
    }
    if (k != 'j' && k != 'J' && k != 'n' && k != 'N' && k != kKeyEsc) continue;
    ClearCursorLine(con);
    if (k == 'j' || k == 'J') throw RunCancelled{};
    return;
  }
}

unsigned char ReadKey(Screen& screen) {
  const bool scanDue = screen.console.PendingScan() >= 0;
  int k = screen.console.ReadKey();
  if (k == kKeyCtrlC && !scanDue) {
    // The question takes the prompt's line; the caller then draws its
    // part again, as after a resize.
    AskCancel(screen);
    screen.console.DeliverScanNext(kScanResize);
    k = 0;
  }
  if (k & kUnicodeKey) k = 0xFF;  // a character above 7F of a UTF-8 screen: a key without a command
  k = UpcaseAsciiChar(static_cast<unsigned char>(k));  // k is 0..255 here
  // A resize may have changed the rows the menu's window is made for.
  screen.ScreenRows = static_cast<std::uint8_t>(std::min(screen.console.Rows(), 255));
  return static_cast<unsigned char>(k);
}

bool ResizeKeyPending(const Screen& screen) { return screen.console.PendingScan() == kScanResize; }

namespace {

unsigned char TakePromptKey(Screen& screen) {
  unsigned char k = ReadKey(screen);
  ClearCursorLine(screen.console);
  return k;
}

}  // namespace

unsigned char PromptKey(Screen& screen, std::string_view prompt) {
  WriteText(screen, prompt);
  return TakePromptKey(screen);
}

unsigned char PromptKey(Screen& screen, const unsigned char* scrambled, std::uint16_t key) {
  ShowStoredText(screen, scrambled, key);
  return TakePromptKey(screen);
}

void WaitForKey(Screen& screen) {
  if (!screen.console.HasTerminal()) return;  // nobody to press a key: the screen goes on
  for (;;) {
    if (PromptKey(screen, texts::kKeyWaitPrompt, texts::kKeyWaitPromptKey) != 0) return;
    // An extended key is taken whole; after a resize (or the cancel
    // question) the prompt was taken back: it is shown at the new size.
    if (ReadKey(screen) != kScanResize) return;
  }
}

void ReadInputLine(Screen& screen, Str255& text, std::uint8_t /*width*/, std::uint64_t& lineCount,
                   std::string_view prompt) {
  constexpr std::size_t kMaxTyped = 126;
  Console& con = screen.console;
  const Encoding e = screen.TextEncoding;
  text.SetEncoding(e);
  text.Clear();
  const int startCol = con.WhereX();  // where the prompt begins
  const std::int64_t startMark = con.LineMark();
  con.Write(prompt);
  con.ShowCursor(true);
  // One step back over the last typed character, across a row's start.
  auto stepBack = [&] {
    if (con.WhereX() > 1) {
      con.GotoXY(con.WhereX() - 1, con.WhereY());
    } else if (con.WhereY() > 1) {
      con.GotoXY(con.Columns(), con.WhereY() - 1);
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
  // The rows of prompt and text so far are cleared, the cursor left where
  // the prompt began.
  auto clearTyped = [&] {
    int rows = static_cast<int>(con.LineMark() - startMark);
    con.GotoXY(startCol, con.WhereY() - rows);
    con.ClearEol();
    for (int r = 1; r <= rows; ++r) {
      con.GotoXY(1, con.WhereY() + 1);
      con.ClearEol();
    }
    con.GotoXY(startCol, con.WhereY() - rows);
  };
  // After a resize or the cancel question: prompt and text written again,
  // wrapped at the screen's width.
  auto typeAgain = [&] {
    con.Write(prompt);
    // A character at a time, as typed: the text wraps where the row ends.
    std::string_view v = text.view();
    for (std::size_t i = 0; i < v.size();) {
      std::size_t length = CharAt(e, v, i).length;
      con.Write(v.substr(i, length));
      i += length;
    }
  };
  // A key that is not taken: a beep, and a short notice behind the typed
  // text, in what is left of its row; the next key takes it away.
  bool noticeShown = false;
  auto notice = [&](const unsigned char* stored, std::uint16_t key) {
    con.Write("\a");
    const int col = con.WhereX(), row = con.WhereY();
    const std::string words = " " + LocalText(screen, stored, key);
    const auto room = static_cast<std::size_t>(std::max(0, con.Columns() - col));
    con.Write(std::string_view(words).substr(0, CutToWidth(e, words, room)));
    con.GotoXY(col, row);
    noticeShown = true;
  };
  for (;;) {
    int k = con.ReadKey();
    if (noticeShown) {
      con.ClearEol();
      noticeShown = false;
    }
    if (con.InputEnded()) break;  // nobody can type: the line ends as it stands
    if (k == 0) {
      if (con.ReadKey() == kScanResize) {  // else the scan code of a key without character
        clearTyped();
        typeAgain();
      }
      continue;
    }
    if (k == kKeyCtrlC) {
      clearTyped();
      con.ShowCursor(false);
      AskCancel(screen);
      con.GotoXY(startCol, con.WhereY());
      con.ShowCursor(true);
      typeAgain();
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
    std::string typed;  // the character in the screen's encoding
    if (k & kUnicodeKey) {
      auto cp = static_cast<char32_t>(k & ~kUnicodeKey);
      if (cp < 0xA0) continue;  // a C1 control is no text
      if (e == Encoding::Utf8) {
        AppendUtf8(typed, cp);
      } else {
        int code = UnicodeToCp437(cp);
        if (code < 0x80) {  // no CP437 cell: said, and not taken
          notice(texts::kNotInCp437, texts::kNotInCp437Key);
          continue;
        }
        typed.assign(1, static_cast<char>(code));
      }
    } else {
      if (k < 0x20 || k == 0x7F) continue;
      typed.assign(1, static_cast<char>(k));
    }
    if (text.Chars() >= kMaxTyped) {
      notice(texts::kTypedLimit, texts::kTypedLimitKey);
      continue;
    }
    text.Append(typed);
    con.Write(typed);
  }
  con.Write("\r\n");
  con.ShowCursor(false);
  // The rows the prompt and the text took, as written (the width the
  // caller gives is the room it counted; the screen decides).
  lineCount += static_cast<std::uint64_t>(con.LineMark() - startMark);
}

void EraseLinesUp(Screen& screen, std::uint64_t count, std::uint8_t column) {
  Console& con = screen.console;
  if (column == 255) column = 0;
  int first = column + 1;
  while (count > 0 && con.WhereY() > 1) {
    if (first < con.Columns()) {
      con.GotoXY(first, con.WhereY() - 1);
      con.ClearEol();
    } else {
      con.GotoXY(1, con.WhereY() - 1);
    }
    --count;
  }
}

void RequireWidth(Screen& screen) {
  if (screen.console.Columns() >= kMinColumns) return;
  WriteLine(screen, screen.console.NarrowNotice(screen.console.Columns()));
  HaltProgram(screen, 1);
}

}  // namespace bausatz

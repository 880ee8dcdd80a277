// The screen the run draws on: the console, the run's encoding, and what
// the run counts of the screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/text.h"

namespace bausatz {

constexpr std::uint16_t HiddenCursorShape = 0x0100;
constexpr std::uint16_t VisibleCursorShape = 0x0607;

struct Screen {
  explicit Screen(Console& c) : console(c) {}

  Console& console;
  // The run's encoding is the definition file's, decided once while it is
  // read; until then the run counts in CP437. Every text the screen shows
  // is in it.
  Encoding TextEncoding = Encoding::Cp437;
  std::uint8_t ScreenRows = 25;
  int ScreenLinesUsed = 5;  // the lines written since the start, the start's own included
  std::uint16_t SavedCursorShape = VisibleCursorShape;
  std::uint8_t HighlightAttr = 0x70;
};

// Text, lines and cells at the cursor, in the current attribute.
inline void WriteText(Screen& screen, std::string_view text) { screen.console.Write(text); }
inline void WriteLine(Screen& screen, std::string_view text) {
  screen.console.Write(text);
  screen.console.Write("\r\n");
}
inline void WriteCell(Screen& screen, unsigned char c) { screen.console.PutCell(c); }
// Writes the text as a line and gives the screen rows it took, its line
// end included, as the screen wrapped it.
inline int WriteLineRows(Screen& screen, std::string_view text) {
  const std::int64_t mark = screen.console.LineMark();
  WriteLine(screen, text);
  return static_cast<int>(std::min<std::int64_t>(screen.console.LineMark() - mark, 1000));
}
inline void ClearToEol(Screen& screen) { screen.console.ClearEol(); }
inline void GotoColumn(Screen& screen, int column) { screen.console.GotoXY(column, screen.console.WhereY()); }
inline void SetTextAttr(Screen& screen, std::uint8_t attr) { screen.console.SetAttr(attr); }
inline void RestoreTextAttr(Screen& screen) { screen.console.SetAttr(screen.console.StartAttr()); }

}  // namespace bausatz

// The screen the run draws on: the console, the run's encoding, and what
// the run counts of the screen.
#pragma once

#include <cstdint>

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

}  // namespace bausatz

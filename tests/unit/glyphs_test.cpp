// The glyphs the console sends for code page 437 cells: one printable
// character each, never a control that could steer the terminal.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/text.h"

namespace bausatz {
namespace {

TEST(Glyphs, EveryByteIsOnePrintableCharacter) {
  for (int b = 0; b < 256; ++b) {
    std::string_view glyph = Cp437Glyph(static_cast<unsigned char>(b));
    std::size_t length = Utf8SequenceLength(glyph, 0);
    ASSERT_EQ(length, glyph.size()) << "byte " << b << " is not one valid UTF-8 character";
    char32_t cp = DecodeUtf8(glyph, 0, length);
    EXPECT_FALSE(IsTerminalControl(cp)) << "byte " << b << " goes out as U+" << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(Glyphs, TerminalControlsAreC0DelAndC1) {
  const struct {
    char32_t cp;
    bool control;
  } cases[] = {{0x00, true}, {0x07, true}, {0x1B, true}, {0x1F, true},  {0x20, false},   {0x7E, false},  {0x7F, true},
               {0x80, true}, {0x9B, true}, {0x9F, true}, {0xA0, false}, {0x2190, false}, {0xFFFD, false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsTerminalControl(c.cp), c.control) << "U+" << std::hex << static_cast<unsigned>(c.cp);
}

}  // namespace
}  // namespace bausatz

// Decoding of the stored texts, the look-up tables and the help text.
#include "report/unscramble.h"

#include <algorithm>

#include "platform/fixed_string.h"
#include "platform/random.h"
#include "report/report.h"
#include "texts/check.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// The plain text (CP437), checked against its key.
Str255 Decoded(Screen& screen, const unsigned char* text, std::uint16_t key) {
  // The text's own sequence: the screen's random sequence is not touched.
  RandomGenerator sequence{key};
  Str255 work;
  for (std::size_t p = 1; p <= text[0]; ++p) work.Append(static_cast<char>(text[p] ^ sequence.Draw(256)));
  if (TextCheck(work) != key) HaltProgram(screen, 1);
  return work;
}

}  // namespace

std::string LocalText(Screen& screen, const unsigned char* text, std::uint16_t key) {
  return Local(screen, Decoded(screen, text, key));
}

std::string StoredText(Screen& screen, const unsigned char* text, std::uint16_t key) {
  return Decoded(screen, text, key).str();
}

void ShowStoredLine(Screen& screen, const unsigned char* text, std::uint16_t key) {
  WriteLine(screen, Local(screen, Decoded(screen, text, key)));
}

void ShowStoredText(Screen& screen, const unsigned char* text, std::uint16_t key) {
  WriteText(screen, Local(screen, Decoded(screen, text, key)));
}

std::string Local(const Screen& screen, std::string_view cp437) {
  return ConvertText(cp437, Encoding::Cp437, screen.TextEncoding);
}

}  // namespace bausatz

// The stored texts: decoded and checked, for the screen or for a line made
// of several pieces; the messages' words in the run's encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/screen.h"

namespace bausatz {

// The plain text (CP437) of a stored text, checked against its key; a
// text that fails its check ends the run with exit code 1.
std::string StoredText(Screen& screen, const unsigned char* text, std::uint16_t key);
// A stored text on the screen, in the run's encoding: as a line, or at the
// cursor.
void ShowStoredLine(Screen& screen, const unsigned char* text, std::uint16_t key);
void ShowStoredText(Screen& screen, const unsigned char* text, std::uint16_t key);
// A stored text in the run's encoding, for a line made of several pieces.
std::string LocalText(Screen& screen, const unsigned char* text, std::uint16_t key);

// A CP437 text (stored texts, the messages' words, the names the run
// keeps) in the run's encoding.
std::string Local(const Screen& screen, std::string_view cp437);

}  // namespace bausatz

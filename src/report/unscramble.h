// The stored texts: decoded for the screen, a file or a table; the help
// and the version; the records of the decoded tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bausatz {

struct Run;

// Stored texts.
// The plain text (CP437) of a stored text, checked against its key; a
// text that fails its check ends the run with exit code 1.
std::string StoredText(Run& run, const unsigned char* text, std::uint16_t key);
// A stored text on the screen, in the run's encoding: as a line, or at the
// cursor.
void ShowStoredLine(Run& run, const unsigned char* text, std::uint16_t key);
void ShowStoredText(Run& run, const unsigned char* text, std::uint16_t key);
// A stored text in the run's encoding, for a line made of several pieces.
std::string LocalText(Run& run, const unsigned char* text, std::uint16_t key);
void ShowHelp(Run& run);
// The name and version, the copyright and the licence on standard output.
void ShowVersion(Run& run);

// A CP437 text (stored texts, the messages' words, the frame's names) in
// the run's encoding.
std::string Local(const Run& run, std::string_view cp437);

}  // namespace bausatz

// The stored texts: decoded for the screen, a file or a table; the help
// and the version; the records of the decoded tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bausatz {

struct Run;

constexpr int PlaceholderCount = 11;

// Where UnscrambleText delivers a decoded text.
enum UnscrambleMode : int {
  ToConsoleLine = 0,
  ToConsoleText = 1,
  ToOutFile = 2,
  ToBadOptionsText = 3,
  ToParamBuf = 4,
  ToPlaceholderNames = 5,
  ToMonthNames = 6,
  ToWeekdayNames = 7,
};

// Stored texts.
void UnscrambleText(Run& run, const unsigned char* text, std::uint16_t key, int destination);
// A stored text in the run's encoding, for a line made of several pieces.
std::string LocalText(Run& run, const unsigned char* text, std::uint16_t key);
void ShowHelp(Run& run);
// The name and version, the copyright and the licence on standard output.
void ShowVersion(Run& run);
// The records of the decoded tables: a placeholder's name by its index
// (1 to PlaceholderCount), a month's by its number (1 to 12), a
// weekday's by the clock's day of the week (0 for Sunday to 6).
std::string_view PlaceholderName(const Run& run, int index);
std::string_view MonthName(const Run& run, int month);
std::string_view WeekdayName(const Run& run, int day);

// A CP437 text (stored texts, the messages' words, the frame's names) in
// the run's encoding.
std::string Local(const Run& run, std::string_view cp437);

}  // namespace bausatz

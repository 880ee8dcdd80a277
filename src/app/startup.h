// Start-up, the command line and the order of the phases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace bausatz {

struct Run;

// The clock values of the run, as read once at start-up.
struct ClockValues;
void SetClockValues(ClockValues& clock, const ClockReading& reading);
// Adds an option the program does not know to the list shown at start-up.
// The help on standard output, the terminal given back first.
void ShowHelp(Run& run);
// The name and version, the copyright and the licence on standard output.
void ShowVersion(Run& run);
void CollectBadOption(Run& run, std::string_view arg);
// args in CP437; `given` (if not empty) the same arguments as the system
// gave them (UTF-8), for the spelling of names CP437 cannot hold.
void ReadCommandLine(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given = {});
int RunProgram(Run& run, const std::vector<std::string>& args, const std::vector<std::string>& given = {});

}  // namespace bausatz

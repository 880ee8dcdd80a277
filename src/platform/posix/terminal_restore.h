// What gives the terminal back its own state: attributes off, autowrap on,
// the cursor shown. One text for the end of the run, the stop and the
// signal path; the last two add a line end, since the run may stand in the
// middle of a row, so that the shell goes on from a fresh line.
#pragma once

#include <cstddef>

namespace bausatz {

inline constexpr char kTerminalRestoreLine[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";
inline constexpr std::size_t kTerminalRestoreLineLength = sizeof kTerminalRestoreLine - 1;
inline constexpr std::size_t kTerminalRestoreLength = kTerminalRestoreLineLength - 2;  // without the line end

}  // namespace bausatz

// The run's encoding.
#pragma once

#include "platform/text.h"

namespace bausatz {

struct Run;

// Decides it and sets every part of the run to it: the definition file's
// bytes above 7F (what its reader found); for a pure ASCII file /U or /C,
// else the mail file's encoding, else the macro file's, else the locale
// (UTF-8 or not), else CP437.
void DecideRunEncoding(Run& run, FileEncoding found);
// While the definition file is read: decides now, looking ahead in the
// file, when the reader has not yet met a byte above 7F.
void EnsureRunEncoding(Run& run);

}  // namespace bausatz

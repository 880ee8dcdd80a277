// The run's encoding: decided once from the definition file, and set on
// every part of the run that counts, shows or compares text.
#pragma once

#include "base/run_encoding.h"
#include "platform/text.h"

namespace bausatz {

struct Run;

// The decision as the services ask for it: the definition file's bytes
// above 7F (what its reader found); for a pure ASCII file /U or /C, else
// the mail file's encoding, else the macro file's, else the locale (UTF-8
// or not), else CP437. Every part of the run is set to it.
class EncodingDecision final : public RunEncoding {
 public:
  explicit EncodingDecision(Run& run) : run_(run) {}
  void SetRunTo(FileEncoding found) override;

 private:
  Run& run_;
};

}  // namespace bausatz

// The run's encoding is decided once, by the run order, from what the
// definition file's reader found. The services that need it decided
// before the reader can tell ask for the decision through this.
#pragma once

#include "platform/text.h"

namespace bausatz {

class RunEncoding {
 public:
  virtual bool Decided() const = 0;
  // Decides by what the definition file holds (Undecided: pure ASCII so
  // far) and sets every part of the run to it; nothing once decided.
  virtual void Decide(FileEncoding found) = 0;

 protected:
  ~RunEncoding() = default;
};

}  // namespace bausatz

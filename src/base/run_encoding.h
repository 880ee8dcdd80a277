// The run's encoding is decided once, by the run order, from what the
// definition file's reader found. The services that need it decided
// before the reader can tell ask for the decision through this.
#pragma once

#include "platform/text.h"

namespace bausatz {

class RunEncoding {
 public:
  bool Decided() const { return decided_; }
  // Decides by what the definition file holds (Undecided: pure ASCII so
  // far) and sets every part of the run to it; nothing once decided.
  void Decide(FileEncoding found) {
    if (decided_) return;
    decided_ = true;
    SetRunTo(found);
  }
  // The run's encoding as given, without a decision (tests).
  void MarkDecided() { decided_ = true; }

 protected:
  ~RunEncoding() = default;

 private:
  virtual void SetRunTo(FileEncoding found) = 0;
  bool decided_ = false;
};

}  // namespace bausatz

// One run of the tool: the console it talks to and the state of every
// subsystem. A test makes as many runs as it likes.
#pragma once

#include <cstdint>

#include "definitions/definitions.h"
#include "definitions/store.h"
#include "frame/frame.h"
#include "macros/macros.h"
#include "output/output.h"
#include "platform/console.h"

namespace bausatz {

struct Run {
  // A memory budget of 0 takes the machine's.
  explicit Run(Console& c, std::uint64_t memoryBudget = 0) : console(c), store(memoryBudget) {}

  Console& console;
  FrameState frame;
  StoreState store;
  DefinitionState definitions;
  MacroState macros;
  OutputState output;
};

}  // namespace bausatz

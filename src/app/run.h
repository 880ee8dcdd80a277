// One run of the tool: the console it talks to and the parts the run is
// made of. Only the run order sees it whole; each service takes the parts
// it uses. A test makes as many runs as it likes.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "app/encoding.h"
#include "app/startup.h"
#include "base/names.h"
#include "base/options.h"
#include "base/screen.h"
#include "definitions/definitions.h"
#include "files/file_access.h"
#include "macros/macros.h"
#include "mail/mail.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/directory_listings.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/fixed_string.h"
#include "platform/random.h"
#include "platform/text.h"
#include "report/report.h"
#include "report/unscramble.h"
#include "store/store.h"
#include "ui/console_io.h"

namespace bausatz {

// How the run is set up, apart from the user's options: by main, by a
// test, by start-up.
struct RunSetup {
  std::string programPath;     // the program's own file
  bool verifyProgram = false;  // check the program file's trailer
  bool localeUtf8 = false;     // the user's locale is a UTF-8 one (read at start-up)
  Str126 BadOptionsText;       // the options the program does not know, with their prefix
};

struct Run {
  // A memory budget of 0 takes the machine's.
  explicit Run(Console& c, std::uint64_t memoryBudget = 0)
      : console(c), screen(c), report(screen), store(memoryBudget) {}
  // Its parts refer to each other: a run is neither copied nor moved.
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Console& console;
  Screen screen;
  Reporter report;
  Options options;
  Names names;
  RunSetup setup;
  ClockValues clock;
  OpenFiles files;
  MailFile mail;
  RandomGenerator random;
  StoreState store;
  DefinitionState definitions;
  MacroState macros;
  OutputState output;
  EncodingDecision encoding{*this};
};

}  // namespace bausatz

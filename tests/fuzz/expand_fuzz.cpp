// Any line with any list of macros: the input's lines before the last are
// macro definitions, kept when they have the shape the macro file lets
// through; the last line is expanded. The first byte picks the clock.
// Expansion must end, a line without "%" must come back unchanged, and the
// result must be the plain reference walk's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/run.h"
#include "support/expand_reference.h"
#include "support/run_access.h"
#include "texts/stored_texts.h"

namespace {

using namespace bausatz;
using namespace bausatz::testing;

// The shape of a definition that passed the checks of the macro file.
bool IsDefinition(std::string_view line) {
  std::size_t p = line.find('=');
  if (line.empty() || line[0] != '%' || p == std::string_view::npos || p < 2) return false;
  if (line.substr(0, p).find(' ') != std::string_view::npos) return false;
  return p + 1 >= line.size() || line[p + 1] != ' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned char pick = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
  if (!input.empty()) input.remove_prefix(1);

  MemoryConsole console(25);
  Run run(console, 1u << 20);
  ClockReading clock;
  clock.year = static_cast<std::uint16_t>(1990 + pick % 40);
  clock.month = static_cast<std::uint16_t>(1 + pick % 12);
  clock.day = static_cast<std::uint16_t>(1 + pick % 31);
  clock.dayOfWeek = static_cast<std::uint16_t>(pick % 7);
  clock.hour = static_cast<std::uint16_t>(pick % 24);
  clock.minute = static_cast<std::uint16_t>(pick % 60);
  clock.second = static_cast<std::uint16_t>((pick * 7) % 60);
  clock.hundredths = static_cast<std::uint16_t>(pick % 100);
  UseClockValues(run, clock);
  try {
    DecodeNameTables(run);
    std::size_t last = input.rfind('\n');
    std::string_view definitions = last == std::string_view::npos ? std::string_view() : input.substr(0, last);
    std::string_view line = last == std::string_view::npos ? input : input.substr(last + 1);
    while (!definitions.empty()) {
      std::size_t end = definitions.find('\n');
      std::string_view d = definitions.substr(0, end);
      definitions = end == std::string_view::npos ? std::string_view() : definitions.substr(end + 1);
      d = d.substr(0, kLineBytes - 1);
      if (!IsDefinition(d) || d.find('=') > 255) continue;  // the name's length must fit its byte
      std::string text(1, static_cast<char>(d.find('=')));
      text.append(d);
      AppendMacro(run, text);
    }
    const std::string before(line);
    std::string fast = before;
    const bool fastCut = ExpandLine(run, fast);
    if (before.find('%') == std::string::npos && fast != before) abort();
    if (fast.size() > kLineBytes) abort();
    std::string plain = before;
    const bool plainCut = testing::ReferenceExpandLine(run, plain);
    if (plain != fast || plainCut != fastCut) abort();
  } catch (const ProgramHalt&) {
  } catch (const OutOfBudget&) {
  }
  return 0;
}

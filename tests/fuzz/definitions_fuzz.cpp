// Arbitrary bytes as a definition file, read on a fresh run each time.
// The fatal stops (empty file, a number out of range, memory) are legal
// ends of a run; anything the sanitizers see is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/run.h"
#include "support/run_access.h"
#include "texts/stored_texts.h"

namespace {

using namespace bausatz;
using namespace bausatz::testing;

// Small, so that long inputs reach "Zu wenig Speicher!".
constexpr std::uint64_t kArenaBudget = 32u << 10;

// One file per process, rewritten for every input. It is unlinked at
// once and read through /proc/self/fd, so no run leaves it behind.
int DefinitionFd() {
  static const int fd = [] {
    char name[] = "/tmp/bausatz-definitions-fuzz-XXXXXX";
    int f = mkstemp(name);
    if (f < 0) abort();
    unlink(name);
    return f;
  }();
  return fd;
}

std::string DefinitionPath() { return "/proc/self/fd/" + std::to_string(DefinitionFd()); }

void WriteDefinitionFile(const std::uint8_t* data, std::size_t size) {
  int fd = DefinitionFd();
  if (ftruncate(fd, 0) != 0) abort();
  off_t at = 0;
  while (size > 0) {
    ssize_t n = pwrite(fd, data, size, at);
    if (n <= 0) abort();
    data += n;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Two user macros, one of which brings back its own name.
void AddMacro(Run& run, std::string_view name, std::string_view value) {
  std::string line(1, static_cast<char>(name.size()));
  line.append(name).append("=").append(value);
  AppendMacro(run, line);
}

// Touches every record and every byte of every line, so that a bad index shows.
std::size_t WalkStore(const Run& run) {
  std::size_t sum = 0;
  for (const OutputFileEntry* e = FirstOutputFile(run); e != nullptr; e = e->next) {
    sum += View(e->name).size() + View(e->abbreviation).size() + View(e->description).size();
    for (std::uint64_t i = 0; i < e->blocks.size(); ++i) {
      const TextBlock b = e->blocks[i];
      sum += b.weight() + b.column() + static_cast<unsigned char>(b.mode());
      LineRange lines = BlockLines(*e, i);
      if (lines.first > lines.end || lines.end > e->lines.size()) abort();
      for (std::uint64_t k = lines.first; k < lines.end; ++k) {
        std::string_view text = LineAt(StoreOf(run), lines, k);
        // A line of the file, and one that the expansion made, keeps
        // 65,535 bytes.
        if (text.size() > kLineBytes) abort();
        for (char c : text) sum += static_cast<unsigned char>(c);
      }
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteDefinitionFile(data, size);
  MemoryConsole console(25);
  Run run(console, kArenaBudget);
  FixClock(run, ClockReading{});
  UseClockValues(run, ClockReading{9, 5, 3, 4, 1995, 3, 7, 2});
  SetDefinitionFile(run, DefinitionPath());
  try {
    DecodeNameTables(run);
    AddMacro(run, "%NAME", "Anna %DAT1");
    AddMacro(run, "%X", "%X%X");
    testing::ReadDefinitionFile(run);
  } catch (const ProgramHalt&) {
  } catch (const OutOfBudget&) {
  }
  volatile std::size_t sink = WalkStore(run);
  (void)sink;
  return 0;
}

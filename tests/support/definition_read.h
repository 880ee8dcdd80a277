// The definition-file phase alone, on a file of the given bytes, with the
// look-up tables and the clock values that the expansion needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_run.h"

namespace bausatz::testing {

// A file named by its path rather than by its bytes (a device, a FIFO).
struct FileAt {
  std::string path;
};

struct DefinitionRead {
  explicit DefinitionRead(const std::string& bytes, bool expand = true, std::uint64_t budget = 1u << 20,
                          const std::string& name = "def.dat");
  DefinitionRead(const FileAt& file, std::uint64_t budget);
  // What the phase wrote below its "Definitionsdatei: " line.
  std::string Messages() const;
  // The lines of the first block of the first file, as stored.
  std::vector<std::string> Lines() const;

  TempDir dir;
  MemoryConsole console;
  bausatz::Run run;
  bool halted = false;
  int exitCode = -1;

 private:
  void Read(const std::string& path, bool expand);
};

}  // namespace bausatz::testing

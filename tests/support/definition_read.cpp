/*
 * Runs the definition-file phase inside the constructor, so a finished object already holds its
 * outcome. A fatal stop becomes halted and exitCode, which otherwise stay false and -1; Messages
 * and Lines then read the console and the run.
 */
#include "support/definition_read.h"

#include "texts/stored_texts.h"

namespace bausatz::testing {

DefinitionRead::DefinitionRead(const std::string& bytes, bool expand, std::uint64_t budget, const std::string& name)
    : run(console, budget) {
  dir.Write(name, bytes);
  Read(dir.File(name), expand);
}

DefinitionRead::DefinitionRead(const FileAt& file, std::uint64_t budget) : run(console, budget) {
  Read(file.path, true);
}

void DefinitionRead::Read(const std::string& path, bool expand) {
  SetDefinitionFile(run, path);
  RunOptions options = Options(run);
  options.expandPlaceholders = expand;
  SetOptions(run, options);
  UseClockValues(run, FixedClock());
  DecodeNameTables(run);
  try {
    testing::ReadDefinitionFile(run);
  } catch (const ProgramHalt& halt) {
    halted = true;
    exitCode = halt.exitCode;
  } catch (const OutOfBudget&) {
    // Unlike ProgramHalt, this path has to write its report and set the exit code itself.
    ReportOutOfMemory(run);
    halted = true;
    exitCode = 1;
  }
}

std::string DefinitionRead::Messages() const {
  std::string screen = console.ScreenUtf8();
  std::size_t end = screen.find('\n');
  // "a\nb\n" gives "b\n"; a screen without a line feed gives an empty string.
  return end == std::string::npos ? "" : screen.substr(end + 1);
}

std::vector<std::string> DefinitionRead::Lines() const {
  std::vector<std::string> lines;
  const OutputFileEntry* e = FirstOutputFile(run);
  if (e == nullptr || e->blocks.size() == 0) return lines;
  LineRange range = BlockLines(*e, 0);
  // range.end is exclusive; the copies outlive the run's store.
  for (std::uint64_t i = range.first; i < range.end; ++i) lines.emplace_back(LineAt(StoreOf(run), range, i));
  return lines;
}

}  // namespace bausatz::testing

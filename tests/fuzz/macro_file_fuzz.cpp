// Arbitrary bytes as the macro file, read on a fresh run each time. Every
// macro that gets into the list must have the shape the checks promise,
// no built-in name among them, and the list is then used on a line that
// names some of them.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run.h"
#include "support/run_access.h"
#include "texts/stored_texts.h"

namespace {

using namespace bausatz;
using namespace bausatz::testing;

// Small, so that long inputs reach "Zu wenig Speicher!".
constexpr std::uint64_t kArenaBudget = 64u << 10;

// A directory per process that holds bausatz.MAK. Plain arrays, so that
// the clean-up at exit finds them still alive.
char gDir[] = "/tmp/bausatz-fuzz-XXXXXX";
char gFile[sizeof gDir + 16];

void RemoveFiles() {
  unlink(gFile);
  rmdir(gDir);
}

const char* MacroFilePath() {
  if (gFile[0] == 0) {
    if (mkdtemp(gDir) == nullptr) abort();
    std::snprintf(gFile, sizeof gFile, "%s/bausatz.MAK", gDir);
    atexit(RemoveFiles);
  }
  return gFile;
}

void WriteMacroFile(const std::uint8_t* data, std::size_t size) {
  int fd = open(MacroFilePath(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) abort();
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) abort();
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  close(fd);
}

// The length character, "%", a name without blanks, "=", and a value
// that does not begin with a blank. A definition line of the full 65,535
// bytes loses its end to the length character in front (the "=" itself
// when it stood last).
void CheckMacro(std::string_view text) {
  std::size_t n = static_cast<unsigned char>(text[0]);
  if (n < 2 || text.size() < n + 1 || text[1] != '%') abort();
  if (text.size() > kLineBytes) abort();
  if (text.size() == n + 1 && text.size() != kLineBytes) abort();
  if (text.size() > n + 1 && text[n + 1] != '=') abort();
  if (text.substr(1, n).find(' ') != std::string_view::npos) abort();
  if (text.size() > n + 2 && text[n + 2] == ' ') abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteMacroFile(data, size);
  MemoryConsole console(25);
  Run run(console, kArenaBudget);
  SetProgramDirectory(run, std::string(gDir) + "/", "bausatz");
  RunOptions options = testing::Options(run);
  options.mailMode = 'Z';
  SetOptions(run, options);
  UseClockValues(run, ClockReading{9, 5, 3, 4, 1995, 3, 7, 2});
  SetFileChoicePending(run, true);
  try {
    DecodeNameTables(run);
    ReadMacroFile(run);
    if (MailHeaderWord(run).size() > 79) abort();
    if (testing::Options(run).mailMode == 'X' && !MacroTexts(run).empty()) abort();
    std::string line;
    for (const std::string& macro : MacroTexts(run)) {
      std::string_view text = macro;
      CheckMacro(text);
      for (int i = 1; i <= PlaceholderCount; ++i)
        if (text.substr(1, static_cast<unsigned char>(text[0])) == PlaceholderName(run, i)) abort();
      if (line.size() < 200) line.append(text.substr(1, static_cast<unsigned char>(text[0]))).append("02 ");
    }
    line += "%DAT %ZEI1";
    ExpandLine(run, line);
    if (line.size() > kLineBytes) abort();
  } catch (const ProgramHalt&) {
  } catch (const OutOfBudget&) {
  }
  return 0;
}

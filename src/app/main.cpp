// bausatz: assembles text files from prepared text blocks.
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/program_file.h"
#include "platform/signals.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  using namespace bausatz;
  InstallSignalHandlers();
  std::unique_ptr<Console> console = OpenTerminalConsole();
  if (!console) console = std::make_unique<StreamConsole>();
  std::vector<std::string> given(argv + 1, argv + argc);  // UTF-8, as the system gives them
  std::vector<std::string> args;
  for (const std::string& arg : given) args.push_back(Utf8ToCp437(arg));
  int exitCode = 1;
  try {
    Run run(*console);
    run.setup.programPath = OwnProgramPath();
    run.setup.verifyProgram = true;
    exitCode = RunProgram(run, args, given);
    run.store.arena.LeaveToProcessEnd();  // the process's end gives the store back at once
  } catch (const std::bad_alloc&) {
    // Too little memory even for the run's own report.
    console->Restore();
    std::fputs("Zu wenig Speicher!\n", stderr);
    exitCode = 1;
  } catch (const std::exception& e) {
    // Whatever went wrong, the terminal is given back first.
    console->Restore();
    std::fprintf(stderr, "bausatz: %s\n", e.what());
    exitCode = 1;
  }
  console->Restore();
  console.reset();
  if (exitCode == kExitTerminalGone || exitCode == kExitCancelled) EndAfterUnwinding(exitCode);
  return exitCode;
}

// The console on a real terminal, and the plain fallback for a run
// without one.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace bausatz {

// The console on the process's terminal, drawn from the console model's
// cells (the POSIX side writes them to /dev/tty in raw mode); null when
// there is no terminal.
std::unique_ptr<Console> OpenTerminalConsole();

// Without a terminal: screen output goes to standard error as plain lines,
// every key read gives Esc.
class StreamConsole : public Console {
 public:
  StreamConsole();
  ~StreamConsole() override;
  void Flush() override;
  bool InputEnded() const override { return true; }
  bool HasTerminal() const override { return false; }

 protected:
  int NextKey() override { return kKeyEsc; }
  void OnPut(int col, int row, Cell cell) override;
  void OnMark(int col, int row, Cell cell) override;
  void OnLineFeed() override;
  void OnWrap() override {}  // a line goes out whole, however long

 private:
  std::string line_;
};

}  // namespace bausatz

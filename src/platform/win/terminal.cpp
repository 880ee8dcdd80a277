// The console: the process's console window, written in cells
// (windows_console.cpp). Without one (a service, a detached process) a run
// has no terminal: the non-interactive paths work, a run that would have
// to ask says so, and screen output goes to standard error as plain
// lines, as UTF-16 characters when that is a console, else as UTF-8 bytes.
#include "platform/terminal.h"

#include <windows.h>

#include "platform/win/console_device.h"
#include "platform/win/win_text.h"
#include "platform/win/windows_console.h"

namespace bausatz {

std::unique_ptr<Console> OpenTerminalConsole() {
  std::unique_ptr<win::ConsoleDevice> device = win::OpenSystemConsole();
  if (!device) return nullptr;
  return std::make_unique<win::WindowsConsole>(std::move(device));
}

void StreamConsole::Flush() {
  if (line_.empty()) return;
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (err != nullptr && err != INVALID_HANDLE_VALUE && GetConsoleMode(err, &mode)) {
    std::wstring wide = win::Wide(line_);
    DWORD n = 0;
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &n, nullptr);
  } else if (err != nullptr && err != INVALID_HANDLE_VALUE) {
    win::WriteAll(win::FromHandle(err), line_);
  }
  line_.clear();
}

}  // namespace bausatz

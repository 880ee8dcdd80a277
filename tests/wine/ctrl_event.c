/* Raises a console control event for a program from outside, as another
   program of its console does: attaches to the console of the process
   that runs from the given file and sends the event to that process's
   group. Usage: ctrl_event PROGRAM.exe c|break
   Exit code: 0 sent, 1 no such process, 2 its console cannot be attached,
   3 the console refuses the event (the Win32 code on stderr), 4 usage. */
#include <stdio.h>
#include <windows.h>
/* after windows.h, whose types it uses */
#include <tlhelp32.h>

/* The id of a process whose program file is `path`, or 0. */
static DWORD ProcessOf(const wchar_t* path) {
  HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry = {.dwSize = sizeof entry};
  DWORD found = 0;
  for (BOOL more = Process32FirstW(all, &entry); more && found == 0; more = Process32NextW(all, &entry)) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (process == NULL) continue;
    wchar_t image[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, image, &size) && _wcsicmp(image, path) == 0) found = entry.th32ProcessID;
    CloseHandle(process);
  }
  CloseHandle(all);
  return found;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 4;
  DWORD event;
  if (wcscmp(argv[2], L"c") == 0) {
    event = CTRL_C_EVENT;
  } else if (wcscmp(argv[2], L"break") == 0) {
    event = CTRL_BREAK_EVENT;
  } else {
    return 4;
  }
  const DWORD target = ProcessOf(argv[1]);
  if (target == 0) return 1;
  FreeConsole();
  if (!AttachConsole(target)) {
    fprintf(stderr, "AttachConsole: %lu\n", GetLastError());
    return 2;
  }
  SetConsoleCtrlHandler(NULL, TRUE); /* this program goes on past a Ctrl-C */
  if (!GenerateConsoleCtrlEvent(event, target)) {
    fprintf(stderr, "GenerateConsoleCtrlEvent: %lu\n", GetLastError());
    return 3;
  }
  return 0;
}

/* A process of its own that holds a file open the way an editor or a
   virus scanner may: readable by others, but neither writable nor to be
   deleted or renamed. Prints "held" once the file is open, then keeps it
   until its standard input ends. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE h = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 1;
  fputs("held\n", stdout);
  fflush(stdout);
  char c;
  DWORD n;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, NULL) && n > 0) {
  }
  CloseHandle(h);
  return 0;
}

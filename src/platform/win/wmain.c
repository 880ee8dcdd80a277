/* The program's start on Windows: the arguments come as UTF-16 and are
   handed to main in UTF-8, as the rest of the program keeps names. (In C,
   since C++ may not call main.) */
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv);

static char* ToUtf8(const wchar_t* wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, NULL, 0, NULL, NULL);
  char* utf8 = malloc(size > 0 ? (size_t)size : 1);
  if (utf8 == NULL) return NULL;
  if (size <= 0 || WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, size, NULL, NULL) != size) utf8[0] = '\0';
  return utf8;
}

int wmain(int argc, wchar_t** wargv) {
  char** argv = calloc((size_t)argc + 1, sizeof *argv);
  if (argv == NULL) return 1;
  for (int i = 0; i < argc; ++i) {
    argv[i] = ToUtf8(wargv[i]);
    if (argv[i] == NULL) return 1;
  }
  return main(argc, argv);  /* the strings live as long as the process */
}

// The Windows side of the text end: the file opened to measure it.
#include "platform/files.h"
#include "platform/win/win_text.h"

namespace bausatz {

int MeasureTextEnd(const std::string& diskPath, TextEnd& end) {
  int error = 0;
  FileHandle file = win::OpenForReading(diskPath, error);
  if (file == kNoFile) return error;
  error = MeasureTextEndOf(file, end);
  win::CloseFile(file);
  return error;
}

}  // namespace bausatz

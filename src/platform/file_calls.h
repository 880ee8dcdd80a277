// What the line writer and the text end (line_writer.cpp, text_end.cpp,
// the same on every system) ask of their twin: a file's size, a read near
// its end, the writes and standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_types.h"

namespace bausatz {

// The file's size: the count of bytes, or -1 with error set.
FileOffset FileSizeOf(FileHandle file, int& error);

// Up to size bytes from the offset at, the file's position unmoved (an
// interrupted read is tried again): the count, or -1 with error set.
std::int64_t ReadBytesAt(FileHandle file, char* destination, std::size_t size, FileOffset at, int& error);

// Writes bytes at the file's position. Text (UTF-8 for a reader) that goes
// to a console may keep an unfinished character at its end back for the
// next write. Returns how many bytes of the front are done with: written,
// or lost to the error, which is set.
std::size_t WriteOut(FileHandle file, std::string_view bytes, bool text, int& error);

FileHandle StandardOutputFile();

}  // namespace bausatz

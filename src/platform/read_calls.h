// What the line reader (line_reader.cpp, the same on every system) asks of
// its twin: a file opened for reading, a read of some bytes, the size of a
// regular file, the close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_types.h"
#include "platform/files.h"

namespace bausatz {

// Opens the file for reading; a directory is refused with the system's
// code for one. regular tells whether it is a regular file (not a pipe or
// a device). 0, or the system's error code.
int OpenForReading(const std::string& diskPath, Links links, FileHandle& file, bool& regular);

// Up to size bytes into destination (an interrupted read is tried again):
// the count, 0 at the end, or -1 with error set.
std::int64_t ReadSome(FileHandle file, char* destination, std::size_t size, int& error);

// The size of a regular file, 0 for anything else.
std::uint64_t RegularFileSize(FileHandle file);

void CloseForReading(FileHandle file);

}  // namespace bausatz

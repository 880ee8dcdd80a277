// A line of the current section stored into every file the section
// serves: the way of nearly every line of a large file, kept inline.
#pragma once

#include "frame/run.h"

namespace bausatz {

inline void AppendSectionLine(Run& run, LineRef text) {
  const bool fileLine = text.address() < LineRef::kHeapTextBase;
  for (OutputFileEntry* e : run.definitions.receivers) {
    if (fileLine) run.store.lastTextKept = false;  // a file line was stored last
    e->lines.PushBack(run, text);
    e->readLines = e->lines.size();
  }
}

// A line as it lies in the definition file's buffer.
inline LineRef FileLineRef(const Run& run, std::string_view line) {
  return LineRef(static_cast<std::uint64_t>(line.data() - run.store.fileText), line.size());
}

}  // namespace bausatz

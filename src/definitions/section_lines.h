// A line of the current section stored into every file the section
// serves: the way of nearly every line of a large file, kept inline.
#pragma once

#include "definitions/definitions.h"

namespace bausatz {

inline void AppendSectionLine(const std::vector<OutputFileEntry*>& receivers, StoreState& store, LineRef text) {
  if (!receivers.empty() && text.address() < LineRef::kHeapTextBase)
    store.lastTextKept = false;  // a file line was stored last
  for (OutputFileEntry* e : receivers) {
    e->lines.PushBack(store.arena, text);
    e->readLines = e->lines.size();
  }
}

// A line as it lies in the definition file's buffer.
inline LineRef FileLineRef(const StoreState& store, std::string_view line) {
  return LineRef(static_cast<std::uint64_t>(line.data() - store.fileText), line.size());
}

}  // namespace bausatz

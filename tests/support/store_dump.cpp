#include "support/store_dump.h"

#include <map>

namespace bausatz::testing {

std::string DumpStore(const Run& run) {
  std::map<const HeapString*, int> ids;
  std::string out;
  auto quote = [](std::string_view s) { return "\"" + Cp437ToUtf8(s) + "\""; };
  for (const OutputFileEntry* e = run.store.OutputFileList; e != nullptr; e = e->next) {
    out += "FILE " + Cp437ToUtf8(View(e->name)) + " abbr=" + Cp437ToUtf8(View(e->abbreviation)) +
           " desc=" + quote(View(e->description)) + " mark=" + std::string(1, e->interactiveMark) + "\n";
    int group = 0;
    for (const TextBlock* g = e->firstGroup; g != nullptr; g = g->nextGroup) {
      out += "G" + std::to_string(++group) + "\n";
      for (const TextBlock* b = g; b != nullptr; b = b->nextAlternative) {
        std::string col = b->column == NoColumn ? "-" : b->column == FollowOnColumn ? "+" : std::to_string(b->column);
        out += " B mode=" + std::string(1, b->mode) + " w=" + std::to_string(b->weight) + " col=" + col + "\n";
        for (const TextLine* l = b->lines; l != nullptr; l = l->next) {
          auto [it, fresh] = ids.emplace(l->text, static_cast<int>(ids.size()) + 1);
          out += "  L#" + std::to_string(it->second) + " " + quote(View(l->text)) + "\n";
        }
      }
    }
  }
  return out;
}

}  // namespace bausatz::testing

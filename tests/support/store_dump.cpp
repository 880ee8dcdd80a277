/*
 * Turns the text store into plain text that a test can compare, walking from files to blocks to
 * lines. One table of text places serves the whole dump, so sharing shows across blocks and files
 * too.
 */
#include "support/store_dump.h"

#include <map>

namespace bausatz::testing {

std::string DumpStore(const Run& run) {
  std::map<std::pair<std::uint64_t, std::size_t>, int> ids;  // one per place a text lies
  std::string out;
  auto quote = [](std::string_view s) { return "\"" + Cp437ToUtf8(s) + "\""; };
  for (const OutputFileEntry* e = FirstOutputFile(run); e != nullptr; e = e->next) {
    out += "FILE " + Cp437ToUtf8(View(e->name)) + " abbr=" + Cp437ToUtf8(View(e->abbreviation)) +
           " desc=" + quote(View(e->description)) + " mark=" + std::string(1, e->interactiveMark) + "\n";
    // Group numbers start again at G1 for each file.
    int group = 0;
    for (std::uint64_t i = 0; i < e->blocks.size(); ++i) {
      const TextBlock b = e->blocks[i];
      if (b.startsGroup()) out += "G" + std::to_string(++group) + "\n";
      std::string col = b.column() == NoColumn ? "-" : b.column() == FollowOnColumn ? "+" : std::to_string(b.column());
      out += " B mode=" + std::string(1, b.mode()) + " w=" + std::to_string(b.weight()) + " col=" + col + "\n";
      LineRange lines = BlockLines(*e, i);
      for (std::uint64_t k = lines.first; k < lines.end; ++k) {
        LineRef ref = e->lines[k];
        // emplace keeps an existing entry, so a place seen before keeps its number, while the
        // first new one gets 0 + 1 = 1. The same address with another length counts as another
        // place.
        auto [it, fresh] = ids.emplace(std::make_pair(ref.address(), ref.length()), static_cast<int>(ids.size()) + 1);
        out += "  L#" + std::to_string(it->second) + " " + quote(LineText(StoreOf(run), ref)) + "\n";
      }
    }
  }
  return out;
}

}  // namespace bausatz::testing

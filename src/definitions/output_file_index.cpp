/*
 * Two hash maps, one for each kind of key, share a running count as header position, so a look-up
 * in both can tell which entry came first.
 */
#include "definitions/output_file_index.h"

namespace bausatz {

void OutputFileIndex::Clear() {
  names_.clear();
  abbreviations_.clear();
  count_ = 0;
}

void OutputFileIndex::Add(OutputFileEntry* entry, std::string_view name, std::string_view abbreviation) {
  // Raised before use, so that positions start at 1.
  ++count_;
  // emplace keeps an earlier entry of the same key: the first one wins.
  names_.emplace(std::string(name), Place{entry, count_});
  abbreviations_.emplace(std::string(abbreviation), Place{entry, count_});
}

const OutputFileIndex::Place* OutputFileIndex::Lookup(const Map& map, std::string_view token) {
  auto it = map.find(token);
  return it == map.end() ? nullptr : &it->second;
}

OutputFileIndex::Hit OutputFileIndex::Find(std::string_view token) const {
  const Place* byName = Lookup(names_, token);
  const Place* byAbbreviation = Lookup(abbreviations_, token);
  // Equal positions mean one entry matched both ways; an abbreviation at 1 beats the same name at
  // 2.
  if (byName != nullptr && (byAbbreviation == nullptr || byName->position <= byAbbreviation->position))
    return {byName->entry, byName->position, 1};
  if (byAbbreviation != nullptr) return {byAbbreviation->entry, byAbbreviation->position, 2};
  // A miss still carries the number of entries added.
  return {nullptr, count_, 0};
}

}  // namespace bausatz

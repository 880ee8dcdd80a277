// The header's output files by name and by abbreviation, so that a look-up
// costs the same however many lines the header has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bausatz {

struct OutputFileEntry;

class OutputFileIndex {
 public:
  struct Hit {
    OutputFileEntry* entry = nullptr;  // null when nothing matches
    std::uint64_t position = 0;        // 1-based place in the header
    int result = 0;                    // 1 by name, 2 by abbreviation, 0 none
  };

  void Clear();
  // The entry behind the last one added.
  void Add(OutputFileEntry* entry, std::string_view name, std::string_view abbreviation);
  // The first entry in header order whose name or abbreviation is the
  // token; on one entry the name comes before the abbreviation.
  Hit Find(std::string_view token) const;
  std::uint64_t Count() const { return count_; }

 private:
  struct Place {
    OutputFileEntry* entry;
    std::uint64_t position;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Place, Hash, std::equal_to<>>;

  static const Place* Lookup(const Map& map, std::string_view token);

  Map names_;
  Map abbreviations_;
  std::uint64_t count_ = 0;
};

}  // namespace bausatz

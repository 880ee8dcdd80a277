// The entries of the directories a run looks names up in, each directory
// listed once, so that finding a name without regard to case does not
// read the whole directory again for every file.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bausatz {

class DirectoryListings {
 public:
  // The first entry of dir (a path ending in "/", or "" for the working
  // directory), in name order, that is equal to the code page 437
  // component under UpcaseGerman and still exists; "" when there is none
  // or the directory cannot be read. With `spelled` (the component in
  // UTF-8) only an entry that is equal to it under UpcaseNames counts: a
  // character without a CP437 cell ("?" in the CP437 form) must be the
  // same one.
  std::string Match(const std::string& dir, const std::string& componentCp437, std::string_view spelled = {});
  // Whether dir has been listed and holds no entry equal to the component
  // under UpcaseGerman but the one spelled (UTF-8) as asked, if that: the
  // answer is then the name as spelled, whether it exists or not.
  bool OnlyAsSpelled(const std::string& dir, const std::string& componentCp437, const std::string& spelled) const;
  // A name (UTF-8) that is about to be created in dir: later look-ups of
  // other spellings find it without listing dir again.
  void Add(const std::string& dir, const std::string& name);

 private:
  // Names by their upper-cased code page 437 form, each list in name order.
  using Listing = std::unordered_map<std::string, std::vector<std::string>>;

  Listing* Find(const std::string& dir);

  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace bausatz

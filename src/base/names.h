// The names of the run's files: whole paths, as long as the system
// allows, completed at start-up.
#pragma once

#include <string>

namespace bausatz {

// A file the command line names, in the forms the run keeps of it.
struct FileName {
  std::string name;  // CP437, upper-cased
  // Where CP437 cannot hold the name given (a character without a cell,
  // bytes that are no UTF-8), the spelling given (UTF-8): the disk and a
  // UTF-8 run's messages take it. Empty for every other name.
  std::string spelling;
  // The name in the letters given, before it was upper-cased (CP437):
  // messages show a part not on disk (yet) so.
  std::string typed;
};

struct Names {
  FileName mail;
  FileName definition;
  std::string definitionGiven;  // the definition file's name as the command line gave it (UTF-8)
  std::string ProgDir;          // ends with the path separator
  std::string ProgName;
  std::string TmpFileName;
};

}  // namespace bausatz

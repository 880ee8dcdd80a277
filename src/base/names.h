// The names of the run's files: whole paths, as long as the system
// allows, completed at start-up.
#pragma once

#include <string>

namespace bausatz {

struct Names {
  std::string MailFileName;
  std::string DefFileName;
  std::string ProgDir;  // ends with the path separator
  std::string ProgName;
  std::string TmpFileName;
  // A name from the command line that CP437 cannot hold (a character
  // without a cell, bytes that are no UTF-8) keeps the spelling given,
  // beside its CP437 form: the disk and a UTF-8 run's messages take it.
  // Empty for every other name.
  std::string DefFileSpelling;
  std::string DefFileGiven;  // the definition file's name as the command line gave it (UTF-8)
  std::string MailFileSpelling;
  // DefFileName and MailFileName in the letters given, before they were
  // upper-cased (CP437): messages show a part not on disk (yet) so.
  std::string DefFileTyped;
  std::string MailFileTyped;
};

}  // namespace bausatz

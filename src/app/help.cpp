// The help and the version, on standard output.
#include "app/run.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// The terminal is given back first: the text, straight on it or through a
// pipe, meets it in its own settings, and the shell goes on below.
void OpenStandardOutput(Run& run) {
  run.screen.console.Release();
  run.files.OutFile.OpenStandardOutput();
  run.files.outFileName.assign(1, '-');
  run.files.outNamesMail = false;
}

void WriteStored(Run& run, const unsigned char* text, std::uint16_t key) {
  run.files.OutFile.WriteLine(StoredText(run.screen, text, key));
}

}  // namespace

void ShowHelp(Run& run) {
  OpenStandardOutput(run);
  WriteStored(run, texts::kHelpFirst, texts::kHelpFirstKey);
  WriteStored(run, texts::kHelpSecond, texts::kHelpSecondKey);
  CloseOutputFile(run);
}

void ShowVersion(Run& run) {
  OpenStandardOutput(run);
  run.files.OutFile.SetLineEnd("\n");  // one line for scripts, as other commands give it
  WriteStored(run, texts::kVersion, texts::kVersionKey);
  WriteStored(run, texts::kCopyright, texts::kCopyrightKey);
  WriteStored(run, texts::kLicence, texts::kLicenceKey);
  CloseOutputFile(run);
}

}  // namespace bausatz

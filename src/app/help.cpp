// The help and the version, on standard output.
#include "app/run.h"
#include "texts/stored_texts.h"

namespace bausatz {

void ShowHelp(Run& run) {
  // The terminal is given back first: the help, straight on it or through
  // a pipe, meets it in its own settings, and the shell goes on below.
  run.screen.console.Release();
  run.files.OutFile.OpenStandardOutput();
  run.files.outFileName.assign(1, '-');
  run.files.outWaitsIn = nullptr;
  run.files.outNamesMail = false;
  run.files.OutFile.WriteLine(StoredText(run.screen, texts::kHelpFirst, texts::kHelpFirstKey));
  run.files.OutFile.WriteLine(StoredText(run.screen, texts::kHelpSecond, texts::kHelpSecondKey));
  CloseOutputFile(run);
}

void ShowVersion(Run& run) {
  run.screen.console.Release();
  run.files.OutFile.OpenStandardOutput();
  run.files.outFileName.assign(1, '-');
  run.files.outWaitsIn = nullptr;
  run.files.outNamesMail = false;
  run.files.OutFile.SetLineEnd("\n");  // one line for scripts, as other commands give it
  run.files.OutFile.WriteLine(StoredText(run.screen, texts::kVersion, texts::kVersionKey));
  run.files.OutFile.WriteLine(StoredText(run.screen, texts::kCopyright, texts::kCopyrightKey));
  run.files.OutFile.WriteLine(StoredText(run.screen, texts::kLicence, texts::kLicenceKey));
  CloseOutputFile(run);
}

}  // namespace bausatz

// Decoding of the stored texts, the look-up tables and the help text.
#include <algorithm>

#include "app/run.h"
#include "texts/check.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

// The plain text (CP437), checked against its key.
Str255 Decoded(Run& run, const unsigned char* text, std::uint16_t key) {
  // The text's own sequence: the run's random sequence is not touched.
  RandomGenerator sequence{key};
  Str255 work;
  for (std::size_t p = 1; p <= text[0]; ++p) work.Append(static_cast<char>(text[p] ^ sequence.Draw(256)));
  if (TextCheck(work) != key) HaltProgram(run, 1);
  return work;
}

}  // namespace

std::string LocalText(Run& run, const unsigned char* text, std::uint16_t key) {
  return Local(run, Decoded(run, text, key));
}

std::string StoredText(Run& run, const unsigned char* text, std::uint16_t key) { return Decoded(run, text, key).str(); }

void ShowStoredLine(Run& run, const unsigned char* text, std::uint16_t key) {
  WriteLine(run, Local(run, Decoded(run, text, key)));
}

void ShowStoredText(Run& run, const unsigned char* text, std::uint16_t key) {
  WriteText(run, Local(run, Decoded(run, text, key)));
}

void ShowHelp(Run& run) {
  // The terminal is given back first: the help, straight on it or through
  // a pipe, meets it in its own settings, and the shell goes on below.
  run.screen.console.Release();
  run.files.OutFile.OpenStandardOutput();
  run.files.outFileName.assign(1, '-');
  run.files.OutFile.WriteLine(StoredText(run, texts::kHelpFirst, texts::kHelpFirstKey));
  run.files.OutFile.WriteLine(StoredText(run, texts::kHelpSecond, texts::kHelpSecondKey));
  CloseOutputFile(run);
}

void ShowVersion(Run& run) {
  run.screen.console.Release();
  run.files.OutFile.OpenStandardOutput();
  run.files.outFileName.assign(1, '-');
  run.files.OutFile.SetLineEnd("\n");  // one line for scripts, as other commands give it
  run.files.OutFile.WriteLine(StoredText(run, texts::kVersion, texts::kVersionKey));
  run.files.OutFile.WriteLine(StoredText(run, texts::kCopyright, texts::kCopyrightKey));
  run.files.OutFile.WriteLine(StoredText(run, texts::kLicence, texts::kLicenceKey));
  CloseOutputFile(run);
}

}  // namespace bausatz

// Decoding of the stored texts, the look-up tables and the help text.
#include <algorithm>

#include "app/run.h"
#include "texts/check.h"
#include "texts/stored_texts.h"

namespace bausatz {

namespace {

template <std::size_t N>
void AssignTable(std::array<unsigned char, N>& table, std::string_view text) {
  table.fill(0);
  std::copy_n(text.begin(), std::min(N, text.size()), table.begin());
}

std::string_view Record(const unsigned char* table, std::size_t width, int index) {
  const unsigned char* rec = table + static_cast<std::size_t>(index) * (width + 1);
  return {reinterpret_cast<const char*>(rec + 1), std::min<std::size_t>(rec[0], width)};
}

}  // namespace

namespace {

// The plain text (CP437), checked against its key.
Str255 Decoded(Run& run, const unsigned char* text, std::uint16_t key) {
  FrameState& f = run.frame;
  Str255 work;
  std::uint32_t savedSeed = f.Random.seed;
  f.Random.seed = key;
  for (std::size_t p = 1; p <= text[0]; ++p) work.Append(static_cast<char>(text[p] ^ f.Random.Draw(256)));
  f.Random.seed = savedSeed;
  if (TextCheck(work) != key) HaltProgram(run, 1);
  return work;
}

}  // namespace

std::string LocalText(Run& run, const unsigned char* text, std::uint16_t key) {
  return Local(run, Decoded(run, text, key));
}

void UnscrambleText(Run& run, const unsigned char* text, std::uint16_t key, int destination) {
  FrameState& f = run.frame;
  const Str255 work = Decoded(run, text, key);
  switch (destination) {
    case ToConsoleLine: WriteLine(run, Local(run, work)); break;
    case ToConsoleText: WriteText(run, Local(run, work)); break;
    case ToOutFile: f.OutFile.WriteLine(work); break;
    case ToBadOptionsText: f.BadOptionsText = work.view(); break;
    case ToParamBuf: f.ParamBuf = work.view(); break;
    case ToPlaceholderNames: AssignTable(f.PlaceholderNames, work); break;
    case ToMonthNames: AssignTable(f.MonthNames, work); break;
    case ToWeekdayNames: AssignTable(f.WeekdayNames, work); break;
    default: break;
  }
}

void ShowHelp(Run& run) {
  FrameState& f = run.frame;
  // The terminal is given back first: the help, straight on it or through
  // a pipe, meets it in its own settings, and the shell goes on below.
  run.console.Release();
  f.OutFile.OpenStandardOutput();
  f.outFileName.assign(1, '-');
  UnscrambleText(run, texts::kHelpFirst, texts::kHelpFirstKey, ToOutFile);
  UnscrambleText(run, texts::kHelpSecond, texts::kHelpSecondKey, ToOutFile);
  CloseOutputFile(run);
}

void ShowVersion(Run& run) {
  FrameState& f = run.frame;
  run.console.Release();
  f.OutFile.OpenStandardOutput();
  f.outFileName.assign(1, '-');
  f.OutFile.SetLineEnd("\n");  // one line for scripts, as other commands give it
  UnscrambleText(run, texts::kVersion, texts::kVersionKey, ToOutFile);
  UnscrambleText(run, texts::kCopyright, texts::kCopyrightKey, ToOutFile);
  UnscrambleText(run, texts::kLicence, texts::kLicenceKey, ToOutFile);
  CloseOutputFile(run);
}

std::string_view PlaceholderName(const Run& run, int index) {
  return Record(run.frame.PlaceholderNames.data(), 4, index - 1);
}

std::string_view MonthName(const Run& run, int month) { return Record(run.frame.MonthNames.data(), 9, month - 1); }

std::string_view WeekdayName(const Run& run, int day) { return Record(run.frame.WeekdayNames.data(), 10, day); }

}  // namespace bausatz

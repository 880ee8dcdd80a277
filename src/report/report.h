// Error reports, the report of too little memory and the end of the run.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/screen.h"
#include "text/tokens.h"

namespace bausatz {

// What the reports keep: the screen they write on, the line of the file
// being read that they name, and whether one stopped the run.
struct Reporter {
  explicit Reporter(Screen& s) : screen(s) {}

  Screen& screen;
  std::uint64_t LineNo = 0;
  bool StopFlag = false;
};

// Error reports and the end of the run.
void ReportError(Reporter& report, int code, std::string_view text);
// The next token of the tokenizer's line; an unclosed quote is reported
// (with ReportError's code: -1 for the definition file, -2 for the macro
// file) and gives no token.
bool NextToken(Tokenizer& tokens, Reporter& report, int reportCode);
void ReportUnclosedQuote(Reporter& report, int reportCode);
// The lines of one file that were cut to the bytes a line keeps: how many,
// and the first one's number, for one report once the file is read. A line
// is counted once, however often it is cut.
struct CutLines {
  std::uint64_t count = 0;
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // the number noted last
  void Note(std::uint64_t lineNo) {
    if (count != 0 && lineNo == last) return;
    if (count++ == 0) first = lineNo;
    last = lineNo;
  }
};
// Writes that report (nothing when no line was cut); `file` names the
// file after the line's number (" der Mail-Datei"), empty for the
// definition file. The run goes on.
void ReportCutLines(Reporter& report, const CutLines& cut, std::string_view file = {});
// The end of a run whose store ran out of its budget (OutOfBudget): the
// report of too little memory where the cursor stands, and the screen as
// HaltProgram leaves it; the run ends with exit code 1.
void ReportOutOfMemory(Screen& screen);
[[noreturn]] void HaltProgram(Screen& screen, int exitCode);
struct ProgramHalt {
  int exitCode;
};
// Thrown when the user answers J to the cancel question: the run unwinds
// to RunProgram, commits nothing more, and ends as by SIGINT.
struct RunCancelled {};

}  // namespace bausatz

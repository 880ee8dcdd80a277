// Error reports, the report of too little memory and the end of the run.
#include <string>

#include "platform/cp437.h"
#include "platform/error_reasons.h"
#include "report/report.h"
#include "report/unscramble.h"
#include "texts/stored_texts.h"

namespace bausatz {

// A negative code needs report.LineNo to be current, since the head line names it; any negative
// code but -1 counts as the macro file. Other codes leave the cursor behind ": ", so that the text
// follows on the same line.
void ReportError(Reporter& report, int code, std::string_view text) {
  if (code < 0) {
    std::string head = "Fehler in Zeile " + std::to_string(report.LineNo) + " der ";
    head += code == -1 ? "Definitionsdatei:" : "Makrodatei:";
    WriteLine(report.screen, head);
  } else {
    std::string head = "DOS-Fehler #" + std::to_string(code);
    std::string_view reason = ErrorReason(code);
    if (!reason.empty()) head += " (" + Utf8ToCp437(reason) + ")";
    WriteText(report.screen, head + ": ");
  }
  if (!text.empty()) WriteLine(report.screen, text);  // whole: a name in it may be a long path
  // Only the flag is set and control returns, so callers have to look at it to stop.
  report.StopFlag = true;
}

// False means either the end of the line or an unclosed quote; the second also sets
// report.StopFlag.
bool NextToken(Tokenizer& tokens, Reporter& report, int reportCode) {
  switch (ScanToken(tokens)) {
    case TokenScan::Token: return true;
    case TokenScan::UnclosedQuote: ReportUnclosedQuote(report, reportCode); return false;
    case TokenScan::None: break;
  }
  return false;
}

void ReportUnclosedQuote(Reporter& report, int reportCode) {
  ReportError(report, reportCode, "");
  ShowStoredLine(report.screen, texts::kUnclosedQuote, texts::kUnclosedQuoteKey);
}

void ReportCutLines(Reporter& report, const CutLines& cut, std::string_view file) {
  if (cut.count == 0) return;
  std::string line = LocalText(report.screen, texts::kLineCutStart, texts::kLineCutStartKey) +
                     std::to_string(cut.first) + Local(report.screen, file) +
                     LocalText(report.screen, texts::kLineCutEnd, texts::kLineCutEndKey);
  // The first cut line is already named by its number, so three cut lines give that number and "2"
  // for the rest.
  if (cut.count > 1)
    line +=
        LocalText(report.screen, texts::kGluedMarkerMore, texts::kGluedMarkerMoreKey) + std::to_string(cut.count - 1);
  report.screen.ScreenLinesUsed += WriteLineRows(report.screen, line);
}

namespace {

// The flush comes last, after the cursor and the attribute are set back.
void RestoreScreen(Screen& screen) {
  screen.console.ShowCursor(screen.SavedCursorShape != HiddenCursorShape);
  RestoreTextAttr(screen);
  screen.console.Flush();
}

}  // namespace

void ReportOutOfMemory(Screen& screen) {
  WriteLine(screen, "Zu wenig Speicher!");
  RestoreScreen(screen);
}

// The screen is restored before the throw, so whoever catches ProgramHalt has only the exit code
// left to deal with.
void HaltProgram(Screen& screen, int exitCode) {
  RestoreScreen(screen);
  throw ProgramHalt{exitCode};
}

}  // namespace bausatz

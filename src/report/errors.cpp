// Error reports, the report of too little memory and the end of the run.
#include <string>

#include "app/run.h"
#include "platform/error_reasons.h"
#include "texts/stored_texts.h"

namespace bausatz {

void ReportError(Run& run, int code, std::string_view text) {
  if (code < 0) {
    std::string head = "Fehler in Zeile " + std::to_string(run.report.LineNo) + " der ";
    head += code == -1 ? "Definitionsdatei:" : "Makrodatei:";
    WriteLine(run, head);
  } else {
    std::string head = "DOS-Fehler #" + std::to_string(code);
    std::string_view reason = ErrorReason(code);
    if (!reason.empty()) head += " (" + Utf8ToCp437(reason) + ")";
    WriteText(run, head + ": ");
  }
  if (!text.empty()) WriteLine(run, text);  // whole: a name in it may be a long path
  run.report.StopFlag = true;
}

void ReportCutLines(Run& run, const CutLines& cut, std::string_view file) {
  if (cut.count == 0) return;
  std::string report = LocalText(run, texts::kLineCutStart, texts::kLineCutStartKey) + std::to_string(cut.first) +
                       Local(run, file) + LocalText(run, texts::kLineCutEnd, texts::kLineCutEndKey);
  if (cut.count > 1)
    report += LocalText(run, texts::kGluedMarkerMore, texts::kGluedMarkerMoreKey) + std::to_string(cut.count - 1);
  run.screen.ScreenLinesUsed += WriteLineRows(run, report);
}

namespace {

void RestoreScreen(Run& run) {
  run.screen.console.ShowCursor(run.screen.SavedCursorShape != HiddenCursorShape);
  RestoreTextAttr(run);
  run.screen.console.Flush();
}

}  // namespace

void ReportOutOfMemory(Run& run) {
  WriteLine(run, "Zu wenig Speicher!");
  RestoreScreen(run);
}

void HaltProgram(Run& run, int exitCode) {
  RestoreScreen(run);
  throw ProgramHalt{exitCode};
}

}  // namespace bausatz

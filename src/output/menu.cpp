// The selection sequence: pre-selection, seeding, the free-memory line and
// the file selection menu.
#include <algorithm>

#include "output/output.h"
#include "output/ring.h"
#include "texts/stored_texts.h"

namespace bausatz {

void ShowYesNo(const OutputParts& run, bool flag) { WriteLine(run.screen, flag ? "ja  " : "nein"); }

namespace {

void ShowMenuItem(const OutputParts& run, std::string_view text) {
  OutputState& o = run.output;
  if (o.MenuItemIndex == o.MenuCursor) {
    SetTextAttr(run.screen, run.screen.HighlightAttr);
    o.menuEntry->selected = 1;
  }
  // Room for the text with a blank on either side, and nothing beyond; a
  // narrow screen shows an item that does not fit cut, with "»" in its
  // last column, and whole again once it is wide enough.
  const Encoding e = run.screen.TextEncoding;
  std::string item = " " + std::string(text.substr(0, CutToWidth(e, text, 77))) + " ";
  run.screen.console.WriteRow(item, run.screen.console.WhereX(), false, RowEdge::Item);
  RestoreTextAttr(run.screen);
  ClearToEol(run.screen);
  WriteLine(run.screen, "");
}

// The rows the menu may take, its key line included, counted as if its
// header took two rows (extra: the rows more that a narrow screen gives
// it). On a screen too small for the window formulas it still gets five:
// the two header lines, two items (so that the highlighted one is among
// them) and the key line.
int MenuRows(const OutputParts& run, int extra) {
  int rows = run.screen.ScreenRows - run.screen.ScreenLinesUsed - extra;
  return std::max(rows, 5);
}

void DrawMenu(const OutputParts& run) {
  OutputState& o = run.output;
  Console& con = run.screen.console;
  con.GotoXY(3, con.WhereY() - o.MenuLinesShown);
  const std::int64_t top = con.LineMark();
  WriteCell(run.screen, kGlyphTriangle);
  ShowStoredText(run.screen, texts::kMenuStart, texts::kMenuStartKey);
  WriteCell(run.screen, kGlyphTriangle);
  ShowStoredText(run.screen, texts::kMenuAuto, texts::kMenuAutoKey);
  ShowYesNo(run, run.options.AutoStarred);
  ShowStoredText(run.screen, texts::kMenuClear, texts::kMenuClearKey);
  ShowYesNo(run, o.ClearFiles);
  o.menuHeaderRows = static_cast<int>(con.LineMark() - top);  // 2, more on a narrow screen
  o.MenuLinesShown = o.menuHeaderRows;
  o.MenuItemIndex = 2;
  if (run.options.SelectFiles) {
    o.ListStarted = false;
    const int extra = o.menuHeaderRows - 2;
    const int R = MenuRows(run, extra);
    const int H = R - 1;
    for (OutputFileEntry* e = run.store.OutputFileList; e != nullptr; e = e->next) {
      ++o.MenuItemIndex;
      e->selected = 0;
      if (o.MenuItemIndex + R / 2 > o.MenuCursor || H + o.MenuItemIndex - 2 > o.MenuLastIndex) o.ListStarted = true;
      if (o.MenuLinesShown - extra < H && o.ListStarted) {
        ++o.MenuLinesShown;
        o.menuEntry = e;
        std::string_view text = View(e->description);
        if (text.empty()) text = View(e->abbreviation);
        if (text.empty()) text = View(e->name);
        ShowMenuItem(run, text);
      }
    }
  }
  if (run.macros.FileChoicePending)
    WriteText(run.screen, "  ");
  else
    WriteCell(run.screen, kGlyphLeft);
  WriteCell(run.screen, kGlyphUp);
  WriteCell(run.screen, kGlyphDown);
  if (!run.macros.FileChoicePending) WriteCell(run.screen, kGlyphRight);
}

// Without a terminal a run that would have to ask stops before it writes
// anything, and the mail file stays as it was.
bool StopWithoutTerminal(const OutputParts& run) {
  if (run.screen.console.HasTerminal()) return false;
  ShowStoredLine(run.screen, texts::kNoTerminal, texts::kNoTerminalKey);
  run.report.StopFlag = true;
  return true;
}

}  // namespace

int RunFileMenu(const OutputParts& run, std::uint64_t startPosition) {
  OutputState& o = run.output;
  WriteLine(run.screen, "");
  o.MenuCursor = static_cast<std::int64_t>(startPosition + 2);
  o.MenuLinesShown = 0;
  o.MenuLastIndex = static_cast<std::int64_t>(run.definitions.OutputFileCount + 2);
  unsigned char key = 0;
  for (;;) {
    DrawMenu(run);
    key = PromptKey(run.screen, texts::kMenuKeys, texts::kMenuKeysKey);
    if (key == 0) {
      unsigned char scan = ReadKey(run.screen);
      if (scan == kScanResize) {
        // Drawn again from its top at the new size.
        EraseLinesUp(run.screen, o.MenuLinesShown, 0);
        o.MenuLinesShown = 0;
      } else if (scan == kScanUp || scan == kScanDown) {
        if (!run.options.SelectFiles) {
          run.options.SelectFiles = true;
        } else if (scan == kScanUp) {
          o.MenuCursor = o.MenuCursor <= 3 ? o.MenuItemIndex : o.MenuCursor - 1;
        } else {
          o.MenuCursor = o.MenuCursor >= o.MenuItemIndex ? 3 : o.MenuCursor + 1;
        }
      } else if ((scan == kScanLeft || scan == kScanRight) && !run.macros.FileChoicePending) {
        run.options.SelectFiles = !run.options.SelectFiles;
        if (!run.options.SelectFiles) {
          EraseLinesUp(run.screen, static_cast<std::uint64_t>(o.MenuLinesShown - o.menuHeaderRows), 0);
          o.MenuLinesShown = o.menuHeaderRows;
        }
      }
      continue;
    }
    if (key == 'A') run.options.AutoStarred = !run.options.AutoStarred;
    if (key == 'L') o.ClearFiles = !o.ClearFiles;
    if (key == ' ') run.options.AutoStarred = !run.options.AutoStarred;
    if (key == kKeyEnter || key == kKeyEsc || key == ' ') break;
  }
  EraseLinesUp(run.screen, static_cast<std::uint64_t>(o.MenuLinesShown + 1), 0);
  return key;
}

void RunSelection(const OutputParts& run) {
  DefinitionState& d = run.definitions;
  MacroState& m = run.macros;
  // The file the menu's cursor starts at, and the one a merge goes to
  // when nothing is chosen: the file the mail header word names, else the
  // first.
  OutputFileIndex::Hit start{run.store.OutputFileList, 1, 0};
  if (run.options.MailMode == ' ') {
    if (d.DuplicateNameSeen) m.FileChoicePending = true;
  } else if (!m.FileChoicePending) {
    if (const OutputFileIndex::Hit named = FindOutputFile(run, View(m.MailHeaderWord)); named.result != 0)
      start = named;
    else
      m.FileChoicePending = true;
  }
  if (d.OutputFileCount == 1) m.FileChoicePending = false;
  if (m.FileChoicePending) run.options.SelectFiles = true;
  if (run.options.SelectFiles) run.options.ShowMenu = true;
  if (run.options.ShowMenu) RequireWidth(run.screen);
  SeedGenerator(run);
  WriteLine(run.screen, "(" + std::to_string(run.store.arena.Free()) + " Bytes frei)");
  if (run.options.ShowMenu && StopWithoutTerminal(run)) return;
  if (run.options.ShowMenu && RunFileMenu(run, start.position) == kKeyEsc) return;
  if (run.options.MailMode != ' ' && !run.options.SelectFiles) {
    SetAllSelected(run.store, 0, false);
    if (start.entry != nullptr) start.entry->selected = 1;
    run.options.SelectFiles = true;
  }
  if (FilesWouldAsk(run) && StopWithoutTerminal(run)) return;
  if (FilesWouldAsk(run)) RequireWidth(run.screen);
  ProduceOutputFiles(run);
}

}  // namespace bausatz

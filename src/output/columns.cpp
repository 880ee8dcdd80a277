// The pending column blocks, written side by side row by row.
#include "frame/run.h"

namespace bausatz {

void FlushColumns(Run& run) {
  std::vector<ColumnEntry>& pending = run.output.PendingColumns;
  if (pending.empty()) return;
  std::vector<const TextLine*> lines;  // each entry's line of the current row
  for (const ColumnEntry& c : pending) lines.push_back(c.block->lines);
  for (;;) {
    Str255 row;
    bool any = false;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      std::size_t k = pending[i].column;
      const TextLine* line = lines[i];
      if (line != nullptr)
        while (row.size() < k) row.Append(' ');
      row.Truncate(k);
      if (line != nullptr) {
        row.Append(View(line->text));
        any = true;
        lines[i] = line->next;
      }
    }
    if (!any) break;
    run.frame.OutFile.WriteLine(row);
  }
  pending.clear();
}

}  // namespace bausatz

// The pending column blocks, written side by side row by row.
#include <algorithm>

#include "output/output.h"

namespace bausatz {

void FlushColumns(const OutputParts& run) {
  std::vector<ColumnEntry>& pending = run.output.PendingColumns;
  if (pending.empty()) return;
  std::vector<std::uint64_t> lines;  // each entry's line of the current row
  for (const ColumnEntry& c : pending) lines.push_back(c.lines.first);
  const Encoding e = run.screen.TextEncoding;
  for (;;) {
    Str255 row(e);
    bool any = false;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      // A column beyond the row's 255 characters adds nothing to it.
      std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(pending[i].column, Str255::kCapacity));
      const bool line = lines[i] < pending[i].lines.end;
      // The row is cut at the column; a wide character the cut would split
      // goes, and a blank takes its place.
      std::size_t width = 0;
      row.Truncate(CutToWidth(e, row, k, &width));
      if (line)
        for (; width < k; ++width) row.Append(' ');
      if (line) {
        row.Append(LineAt(run.store, pending[i].lines, lines[i]));
        any = true;
        ++lines[i];
      }
    }
    if (!any) break;
    run.files.OutFile.WriteLine(row);
  }
  pending.clear();
}

}  // namespace bausatz

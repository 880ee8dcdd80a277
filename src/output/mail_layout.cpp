// Where the merge puts its text into a mail file: behind the mail
// program's header block (prepend), above the signature (append), with one
// empty line between the mail's last text line and the text.
#include <vector>

#include "frame/run.h"

namespace bausatz {

int ScanMailLayout(Run& run, const std::string& path, off_t length, MailLayout& layout) {
  layout = MailLayout{};
  LineReader reader;
  if (int error = reader.OpenPath(path, EndMark::TrailingRun); error != 0) return error;
  struct Line {
    off_t start;
    bool blank;      // empty, or blanks and tabs only
    bool signature;  // exactly "-- " with the mail's line end
  };
  std::vector<Line> lines;
  std::string line, ending;
  bool inBlock = false;  // in the mail program's header block
  for (off_t at = 0; at < length && reader.ReadRawLine(line, ending);) {
    std::string_view text = line;
    if (lines.empty() && StartsWithBom(text)) text.remove_prefix(kByteOrderMark.size());
    if (lines.empty() && IsHeaderField(text) && !IsMailKeywordLine(run, text)) inBlock = true;
    lines.push_back({at, text.find_first_not_of(" \t") == std::string_view::npos,
                     text == "-- " && ending == run.macros.mailLineEnd});
    at += static_cast<off_t>(line.size() + ending.size());
    if (inBlock && text.empty()) {
      inBlock = false;
      layout.blockLines = lines.size();
      layout.blockEnd = at;
    }
  }
  if (int error = reader.Error(); error != 0) return error;
  if (inBlock) {  // a header block up to the end
    layout.blockLines = lines.size();
    layout.blockEnd = length;
  }
  // Appended text goes above the last signature line, and above the empty
  // line that sets it off: the signature stays last.
  std::size_t k = lines.size();
  for (std::size_t i = lines.size(); i > layout.blockLines; --i) {
    if (lines[i - 1].signature) {
      k = i - 1;
      if (k > layout.blockLines && lines[k - 1].blank) --k;
      break;
    }
  }
  layout.insertAt = k < lines.size() ? lines[k].start : length;
  // One empty line in front of it: none in an empty mail, none where one
  // is there already (the block's own empty line counts).
  layout.blankNeeded = k > 0 && !lines[k - 1].blank;
  return 0;
}

}  // namespace bausatz

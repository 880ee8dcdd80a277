// Where the merge puts its text into a mail file: behind the mail
// program's header block (prepend), above the signature (append), with one
// empty line between the mail's last text line and the text.
#include "mail/mail.h"

namespace bausatz {

namespace {

struct LineSeen {
  std::uint64_t index = 0;
  FileOffset start = 0;
  bool blank = false;  // empty, or blanks and tabs only
};

// Appended text in front of the line at start: where it goes, and whether
// an empty line goes in front of it; above and above2 are the two lines
// before that one, where there are any.
void PlaceAt(MailLayout& layout, FileOffset start, const LineSeen* above, const LineSeen* above2) {
  // Above the empty line that sets the signature off, too: the signature
  // stays last.
  if (above != nullptr && above->index >= layout.blockLines && above->blank) {
    layout.insertAt = above->start;
    above = above2;
  } else {
    layout.insertAt = start;
  }
  // None in an empty mail, none where one is there already (the block's
  // own empty line counts).
  layout.blankNeeded = above != nullptr && !above->blank;
}

}  // namespace

int ScanMailLayout(const MailParts& run, const std::string& path, FileOffset length, MailLayout& layout) {
  layout = MailLayout{};
  LineReader reader;
  if (int error = reader.OpenPath(path, EndMark::TrailingRun); error != 0) return error;
  std::string line, ending;
  bool inBlock = false;    // in the mail program's header block
  LineSeen last, before;   // the last two lines read
  std::uint64_t seen = 0;  // lines read
  bool signature = false;  // a signature line was met
  MailLayout atSignature;  // the place in front of the last one
  FileOffset at = 0;
  while (at < length && reader.ReadRawLine(line, ending)) {
    std::string_view text = line;
    if (seen == 0 && StartsWithBom(text)) text.remove_prefix(kByteOrderMark.size());
    if (seen == 0 && IsHeaderField(text) && !IsMailKeywordLine(run, text)) inBlock = true;
    const LineSeen current{seen, at, text.find_first_not_of(" \t") == std::string_view::npos};
    at += static_cast<FileOffset>(line.size() + ending.size());
    if (inBlock && text.empty()) {
      inBlock = false;
      layout.blockLines = seen + 1;
      layout.blockEnd = at;
    }
    if (!inBlock && seen >= layout.blockLines && text == "-- " && ending == run.mail.lineEnd) {
      atSignature = layout;
      PlaceAt(atSignature, current.start, seen >= 1 ? &last : nullptr, seen >= 2 ? &before : nullptr);
      signature = true;
    }
    before = last;
    last = current;
    ++seen;
  }
  if (int error = reader.Error(); error != 0) return error;
  if (inBlock) {  // a header block up to the end
    layout.blockLines = seen;
    layout.blockEnd = length;
  }
  if (signature) {
    layout.insertAt = atSignature.insertAt;
    layout.blankNeeded = atSignature.blankNeeded;
    return 0;
  }
  layout.insertAt = length;
  layout.blankNeeded = seen >= 1 && !last.blank;
  return 0;
}

}  // namespace bausatz

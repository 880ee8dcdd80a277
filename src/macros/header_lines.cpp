// The lines of the files that hold a header: the mail file, whose header
// the mail phase moves, and the macro file, which holds it. A line is read
// whole and stripped; the keyword line opens the header.
#include <cctype>
#include <string>

#include "macros/macros.h"
#include "texts/stored_texts.h"

namespace bausatz {

bool IsHeaderField(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && (std::isalnum(static_cast<unsigned char>(line[n])) != 0 || line[n] == '-')) ++n;
  return n > 0 && n < line.size() && line[n] == ':';
}

namespace {

// Whether the stripped line begins with the keyword (with wholeWord: as a
// word of its own).
bool KeywordAt(const MacroParts& run, std::string_view line, bool wholeWord) {
  const std::string keyword = StoredText(run.screen, texts::kHeaderKeyword, texts::kHeaderKeywordKey);
  const bool wordEnds = line.size() <= 7 || line[7] == ' ' || line[7] == '\t' || line[7] == ':';
  return UpcaseGerman(line.substr(0, 7)) == keyword && (wordEnds || !wholeWord);
}

}  // namespace

bool IsMailKeywordLine(const MacroParts& run, std::string_view line) {
  std::size_t lead = line.find_first_not_of(' ');
  if (lead == std::string_view::npos) return false;
  line.remove_prefix(lead);
  return KeywordAt(run, line.substr(0, line.find_last_not_of(' ') + 1), true);
}

bool ReadHeaderLine(const MacroParts& run, bool wordOption, bool wholeWord) {
  MacroState& m = run.macros;
  std::string ending;
  run.files.InFile.ReadRawLine(m.rawLine, ending);
  if (m.atFirstLine && StartsWithBom(m.rawLine)) {
    m.rawLine.erase(0, kByteOrderMark.size());  // it goes back to the very start of the file it came from
    m.readBom = true;
    m.readEncoding = FileEncoding::Utf8;
  }
  m.atFirstLine = false;
  if (m.readEncoding == FileEncoding::Undecided) m.readEncoding = DecideEncoding(m.rawLine);
  const std::string_view raw = m.rawLine;
  std::size_t lead = 0;
  while (lead < raw.size() && raw[lead] == ' ') ++lead;
  std::size_t trail = 0;
  while (trail < raw.size() - lead && raw[raw.size() - 1 - trail] == ' ') ++trail;
  std::string& line = m.headerLine;
  line.assign(raw.substr(lead, raw.size() - lead - trail));
  m.headerLineCut = line.size() > kLineBytes;
  if (m.headerLineCut) line.resize(CutToBytes(EncodingOf(m.readEncoding, Encoding::Cp437), line, kLineBytes));
  m.LeadingBlanks = lead;
  m.TrailingBlanks = trail;
  if (m.HeaderState != AwaitKeyword) return true;
  if (KeywordAt(run, line, wholeWord)) {
    m.HeaderState = InHeader;
    if (wordOption) {
      Tokenizer word;
      word.tokenLine = line;
      word.TokenPos = 8;
      if (NextToken(word, run.report, -2)) {  // an unclosed quote is an error of the macro file's line
        NewHeapString(run.store, m.MailHeaderWord, word.Token);
        m.FileChoicePending = false;
      }
    }
  } else {
    m.HeaderState = NoHeader;
  }
  return false;
}

void StartHeaderFile(MacroState& m) {
  m.atFirstLine = true;
  m.readBom = false;
  m.readEncoding = FileEncoding::Undecided;
}

}  // namespace bausatz

/*
 * Turns terminal input, one byte at a time, into a queue of key codes. Feed routes a byte by what
 * buffer_ already holds: after an ESC to FeedEscape, after an unfinished character to FeedUtf8,
 * and with an empty buffer by the byte's own value. Both helpers share that one buffer and empty
 * it once its bytes are recognised or given up, so that the next byte starts afresh. TimeOut
 * settles what is left when input pauses.
 */
#include "platform/keys.h"

#include <array>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace bausatz {
namespace {

struct KeySequence {
  std::string_view bytes;
  int scan;
};

// xterm, VT220 and rxvt forms of the extended keys.
constexpr std::array<KeySequence, 38> kSequences = {{
    {"\x1b[A", kScanUp},       {"\x1b[B", kScanDown},     {"\x1b[C", kScanRight},    {"\x1b[D", kScanLeft},
    {"\x1bOA", kScanUp},       {"\x1bOB", kScanDown},     {"\x1bOC", kScanRight},    {"\x1bOD", kScanLeft},
    {"\x1b[H", kScanHome},     {"\x1b[F", kScanEnd},      {"\x1bOH", kScanHome},     {"\x1bOF", kScanEnd},
    {"\x1b[1~", kScanHome},    {"\x1b[4~", kScanEnd},     {"\x1b[7~", kScanHome},    {"\x1b[8~", kScanEnd},
    {"\x1b[2~", kScanIns},     {"\x1b[3~", kScanDel},     {"\x1b[5~", kScanPgUp},    {"\x1b[6~", kScanPgDn},
    {"\x1bOP", kScanF1},       {"\x1bOQ", kScanF1 + 1},   {"\x1bOR", kScanF1 + 2},   {"\x1bOS", kScanF1 + 3},
    {"\x1b[11~", kScanF1},     {"\x1b[12~", kScanF1 + 1}, {"\x1b[13~", kScanF1 + 2}, {"\x1b[14~", kScanF1 + 3},
    {"\x1b[15~", kScanF1 + 4}, {"\x1b[17~", kScanF1 + 5}, {"\x1b[18~", kScanF1 + 6}, {"\x1b[19~", kScanF1 + 7},
    {"\x1b[20~", kScanF1 + 8}, {"\x1b[21~", kScanF10},    {"\x1b[[A", kScanF1},      {"\x1b[[B", kScanF1 + 1},
    {"\x1b[[C", kScanF1 + 2},  {"\x1b[[D", kScanF1 + 3},
}};

enum class Match { kNone, kPartial, kFound };

// An exact match returns at once, while a prefix is only noted, as a later entry may still match
// in full. scan is written for kFound alone.
Match Lookup(std::string_view buffer, int& scan) {
  bool partial = false;
  for (const auto& s : kSequences) {
    if (s.bytes == buffer) {
      scan = s.scan;
      return Match::kFound;
    }
    if (s.bytes.size() > buffer.size() && s.bytes.substr(0, buffer.size()) == buffer) partial = true;
  }
  return partial ? Match::kPartial : Match::kNone;
}

// Whether an unknown sequence is complete: CSI ends at its final byte,
// SS3 and ESC + character after one byte.
bool Complete(std::string_view b) {
  if (b.size() < 2) return false;
  if (b[1] == '[') {
    if (b.size() < 3) return false;
    auto last = static_cast<unsigned char>(b.back());
    // The final byte lies in 40..7E. "[" (5B) does too, but right after ESC [ it introduces one
    // more byte, as in ESC [ [ A.
    return last >= 0x40 && last <= 0x7E && !(b.size() == 3 && last == '[');
  }
  if (b[1] == 'O') return b.size() >= 3;
  return true;
}

}  // namespace

void KeyDecoder::Feed(unsigned char byte) {
  if (!buffer_.empty() && buffer_[0] == '\x1b') {
    FeedEscape(byte);
    return;
  }
  if (!buffer_.empty() || byte >= 0x80) {
    FeedUtf8(byte);
    return;
  }
  switch (byte) {
    case 0x1B: buffer_.push_back('\x1b'); return;
    case 0x00:
      // Ctrl-@: a bare 0 would announce a scan code and swallow the next key.
      keys_.push_back(kExtendedKey | 0x03);
      return;
    case 0x7F: keys_.push_back(kKeyBackspace); return;
    case '\n': keys_.push_back(kKeyEnter); return;
    default: keys_.push_back(byte);
  }
}

void KeyDecoder::FeedEscape(unsigned char byte) {
  if (buffer_.size() == 1 && byte == 0x1B) {
    // ESC ESC: the first was a lone Esc key.
    keys_.push_back(kKeyEsc);
    // The buffer keeps its single ESC, which now stands for the second one and may still begin a
    // sequence.
    return;
  }
  buffer_.push_back(static_cast<char>(byte));
  int scan = 0;
  switch (Lookup(buffer_, scan)) {
    case Match::kFound:
      keys_.push_back(kExtendedKey | scan);
      buffer_.clear();
      return;
    case Match::kPartial: return;
    case Match::kNone:
      // An unknown sequence stays buffered to its end, or its tail would arrive as typed keys: ESC
      // [ 1 ; 5 C matches nothing from the ";" on and is dropped whole at the "C". The length
      // limit frees the decoder from one that never ends.
      if (Complete(buffer_) || buffer_.size() > 16) buffer_.clear();
  }
}

void KeyDecoder::FeedUtf8(unsigned char byte) {
  if (buffer_.empty() && (byte & 0xC0) == 0x80) return;  // stray continuation byte
  if (!buffer_.empty() && (byte & 0xC0) != 0x80) {
    buffer_.clear();  // broken character: drop it, start again with this byte
    // With the buffer empty this goes one call deeper at most; the byte may be a plain key, an ESC
    // or a new lead byte.
    Feed(byte);
    return;
  }
  buffer_.push_back(static_cast<char>(byte));
  auto lead = static_cast<unsigned char>(buffer_[0]);
  // The lead byte's top bits give the length: C3 >> 5 is 6, so two bytes; E2 >> 4 is 14, so three.
  std::size_t need = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
  if (need == 1) {
    buffer_.clear();  // not a lead byte
    return;
  }
  if (buffer_.size() < need) return;
  if (utf8_) {
    std::size_t n = Utf8SequenceLength(buffer_, 0);
    if (n == buffer_.size()) keys_.push_back(kUnicodeKey | static_cast<int>(DecodeUtf8(buffer_, 0, n)));
    buffer_.clear();
    return;
  }
  std::string cp = Utf8ToCp437(buffer_, 0);
  // A single byte below 80 does not count as a CP437 match; the character then goes on as its code
  // point.
  if (cp.size() == 1 && static_cast<unsigned char>(cp[0]) >= 0x80) {
    keys_.push_back(static_cast<unsigned char>(cp[0]));
  } else if (std::size_t n = Utf8SequenceLength(buffer_, 0); n == buffer_.size()) {
    // No CP437 cell: the line editor says so instead of losing it unseen.
    keys_.push_back(kUnicodeKey | static_cast<int>(DecodeUtf8(buffer_, 0, n)));
  }
  buffer_.clear();
}

void KeyDecoder::TimeOut() {
  if (buffer_ == "\x1b") keys_.push_back(kKeyEsc);
  buffer_.clear();
}

int KeyDecoder::TakeKey() {
  // The queue must not be empty, so HasKey comes first.
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace bausatz

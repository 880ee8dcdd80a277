// The keys of the Windows console: KEY_EVENT records turned into PC key
// codes, the same codes the terminal's decoder gives on POSIX.
#pragma once

#include <windows.h>

#include <deque>

namespace bausatz::win {

class KeyRecords {
 public:
  // One key event: a key-down gives its key as often as it repeats; a
  // key-up, a key without a character (a modifier, a dead key) and a key
  // without a PC code give nothing.
  void Feed(const KEY_EVENT_RECORD& key);
  // As KeyDecoder::SetUtf8: in a UTF-8 run a character above 7F comes as
  // kUnicodeKey | code point, else as its CP437 code where it has one.
  void SetUtf8(bool utf8) { utf8_ = utf8; }
  bool HasKey() const { return !keys_.empty(); }
  // A character code 0..255, kExtendedKey | scan code or kUnicodeKey | code point.
  int TakeKey();

 private:
  // The key's code, or -1 for none.
  int CodeOf(const KEY_EVENT_RECORD& key);
  int CharacterCode(char32_t c) const;

  std::deque<int> keys_;
  wchar_t highSurrogate_ = 0;  // the first half of a character outside the BMP
  bool utf8_ = false;
};

}  // namespace bausatz::win

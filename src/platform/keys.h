// Decodes the bytes a terminal sends for key presses into PC key codes.
// The known escape sequences live in a table; a lone ESC is settled by a
// time-out, and an unknown sequence is swallowed whole.
#pragma once

#include <deque>
#include <string>

namespace bausatz {

class KeyDecoder {
 public:
  // Feeds one byte from the terminal; finished keys queue up.
  void Feed(unsigned char byte);
  // In a UTF-8 run a character above 7F comes as kUnicodeKey | code
  // point; otherwise as its CP437 code, or, without one, as kUnicodeKey |
  // code point too (a character the run cannot take).
  void SetUtf8(bool utf8) { utf8_ = utf8; }
  // The terminal sent nothing within the time-out: a lone ESC is the Esc
  // key, any other unfinished sequence is dropped.
  void TimeOut();
  // Whether bytes wait for more to decide what they are.
  bool Pending() const { return !buffer_.empty(); }
  bool HasKey() const { return !keys_.empty(); }
  // A character code 0..255, kExtendedKey | scan code or kUnicodeKey | code point.
  int TakeKey();

 private:
  void FeedEscape(unsigned char byte);
  void FeedUtf8(unsigned char byte);

  std::string buffer_;  // an escape sequence or a UTF-8 character in progress
  std::deque<int> keys_;
  bool utf8_ = false;
};

}  // namespace bausatz

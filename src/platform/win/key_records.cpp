// KEY_EVENT records to PC key codes. The keys without a character come by
// their virtual key from a table; every other key by its character, since
// a keyboard layout may give a character with virtual key 0 (ä, €, ß from
// an input method) or with Ctrl and Alt held (AltGr).
#include "platform/win/key_records.h"

#include "platform/console.h"
#include "platform/cp437.h"

namespace bausatz::win {
namespace {

struct VirtualKey {
  WORD vk;
  int code;  // a character code, or kExtendedKey | scan code
};

constexpr VirtualKey kVirtualKeys[] = {
    {VK_UP, kExtendedKey | kScanUp},
    {VK_DOWN, kExtendedKey | kScanDown},
    {VK_LEFT, kExtendedKey | kScanLeft},
    {VK_RIGHT, kExtendedKey | kScanRight},
    {VK_HOME, kExtendedKey | kScanHome},
    {VK_END, kExtendedKey | kScanEnd},
    {VK_PRIOR, kExtendedKey | kScanPgUp},
    {VK_NEXT, kExtendedKey | kScanPgDn},
    {VK_INSERT, kExtendedKey | kScanIns},
    {VK_DELETE, kExtendedKey | kScanDel},
    {VK_F1, kExtendedKey | (kScanF1 + 0)},
    {VK_F2, kExtendedKey | (kScanF1 + 1)},
    {VK_F3, kExtendedKey | (kScanF1 + 2)},
    {VK_F4, kExtendedKey | (kScanF1 + 3)},
    {VK_F5, kExtendedKey | (kScanF1 + 4)},
    {VK_F6, kExtendedKey | (kScanF1 + 5)},
    {VK_F7, kExtendedKey | (kScanF1 + 6)},
    {VK_F8, kExtendedKey | (kScanF1 + 7)},
    {VK_F9, kExtendedKey | (kScanF1 + 8)},
    {VK_F10, kExtendedKey | kScanF10},
    // The console may give Esc with character 0.
    {VK_ESCAPE, kKeyEsc},
    {VK_RETURN, kKeyEnter},
    {VK_BACK, kKeyBackspace},
};

constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

}  // namespace

void KeyRecords::Feed(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return;
  const int code = CodeOf(key);
  if (code < 0) return;
  const int repeat = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
  for (int i = 0; i < repeat; ++i) keys_.push_back(code);
}

int KeyRecords::TakeKey() {
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyRecords::CodeOf(const KEY_EVENT_RECORD& key) {
  for (const VirtualKey& v : kVirtualKeys)
    if (v.vk == key.wVirtualKeyCode) return v.code;
  const wchar_t ch = key.uChar.UnicodeChar;
  if (ch >= 0xD800 && ch < 0xDC00) {  // the first half of a pair: the second comes with the next event
    highSurrogate_ = ch;
    return -1;
  }
  if (ch >= 0xDC00 && ch < 0xE000) {
    const wchar_t high = highSurrogate_;
    highSurrogate_ = 0;
    if (high == 0) return -1;  // a second half alone
    return CharacterCode(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (ch - 0xDC00));
  }
  highSurrogate_ = 0;
  if (ch == 0) return -1;  // a modifier, a dead key waiting for its letter, a key without a PC code
  // Ctrl with a letter, whatever character the layout gives with it; with
  // Alt too it is AltGr, whose character is a character.
  const bool ctrlOnly = (key.dwControlKeyState & kCtrl) != 0 && (key.dwControlKeyState & kAlt) == 0;
  if (ctrlOnly && key.wVirtualKeyCode >= 'A' && key.wVirtualKeyCode <= 'Z') return key.wVirtualKeyCode - 'A' + 1;
  return CharacterCode(ch);
}

int KeyRecords::CharacterCode(char32_t c) const {
  if (c == 0x7F) return kKeyBackspace;
  if (c < 0x80) return static_cast<int>(c);
  if (!utf8_) {
    const int cp437 = UnicodeToCp437(c);
    if (cp437 >= 0x80) return cp437;
  }
  // In a UTF-8 run, or without a CP437 cell (the line editor says so).
  return kUnicodeKey | static_cast<int>(c);
}

}  // namespace bausatz::win

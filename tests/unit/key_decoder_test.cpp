// The decoding of the bytes a terminal sends into PC key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"

namespace bausatz::testing {
namespace {

// Marks a scan code as such: 0x48 alone would be the character 'H', while Ext(0x48) is the cursor
// key that the table expects for ESC [ A.
int Ext(int scan) { return kExtendedKey | scan; }

// Feeds the bytes, then (when asked) lets the time-out pass, and gives
// every key that came out.
std::vector<int> Decode(const std::string& bytes, bool timeOut = true) {
  KeyDecoder d;
  std::vector<int> keys;
  // Keys are drained after each byte, so their order is kept even where one byte completes two of
  // them.
  for (char c : bytes) {
    // Where char is signed, the byte C3 would be -61 as an int; the cast keeps it 0xC3.
    d.Feed(static_cast<unsigned char>(c));
    while (d.HasKey()) keys.push_back(d.TakeKey());
  }
  // Without the time-out, whatever is still pending is lost with d, so the result holds just the
  // keys that needed no waiting.
  if (timeOut) d.TimeOut();
  while (d.HasKey()) keys.push_back(d.TakeKey());
  return keys;
}

struct KeyCase {
  // A C string ends at its first NUL, so the NUL byte cannot be a row here and has a test of its
  // own.
  const char* bytes;
  // Empty where the bytes must yield no key at all.
  std::vector<int> keys;
};

class KeyDecoderTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTable, GivesPcCodes) {
  // The sequence alone, and followed by a character: the key comes at once,
  // without waiting for the time-out.
  EXPECT_EQ(Decode(GetParam().bytes, false), GetParam().keys) << GetParam().bytes;
  // An empty result alone could also come from a decoder still waiting for more. The added 'x'
  // tells the two apart: ESC [ 200 ~ must give nothing, and then exactly 'x'.
  std::vector<int> withX = GetParam().keys;
  withX.push_back('x');
  EXPECT_EQ(Decode(std::string(GetParam().bytes) + "x", false), withX) << GetParam().bytes;
}

// ESC before a letter that is also a hex digit needs a split literal: "\x1ba" would be read as one
// escape. Umlauts stand here as UTF-8 and are expected as their CP437 byte, so "ä" (C3 A4) becomes
// 0x84.
INSTANTIATE_TEST_SUITE_P(
    FrameKeys, KeyDecoderTable,
    ::testing::Values(
        KeyCase{"\x1b[A", {Ext(0x48)}}, KeyCase{"\x1b[B", {Ext(0x50)}}, KeyCase{"\x1b[C", {Ext(0x4D)}},
        KeyCase{"\x1b[D", {Ext(0x4B)}}, KeyCase{"\x1bOA", {Ext(0x48)}}, KeyCase{"\x1bOB", {Ext(0x50)}},
        KeyCase{"\x1bOC", {Ext(0x4D)}}, KeyCase{"\x1bOD", {Ext(0x4B)}}, KeyCase{"\x1b[H", {Ext(0x47)}},
        KeyCase{"\x1b[F", {Ext(0x4F)}}, KeyCase{"\x1bOH", {Ext(0x47)}}, KeyCase{"\x1bOF", {Ext(0x4F)}},
        KeyCase{"\x1b[1~", {Ext(0x47)}}, KeyCase{"\x1b[4~", {Ext(0x4F)}}, KeyCase{"\x1b[7~", {Ext(0x47)}},
        KeyCase{"\x1b[8~", {Ext(0x4F)}}, KeyCase{"\x1b[2~", {Ext(0x52)}}, KeyCase{"\x1b[3~", {Ext(0x53)}},
        KeyCase{"\x1b[5~", {Ext(0x49)}}, KeyCase{"\x1b[6~", {Ext(0x51)}}, KeyCase{"\x1bOP", {Ext(0x3B)}},
        KeyCase{"\x1bOQ", {Ext(0x3C)}}, KeyCase{"\x1bOR", {Ext(0x3D)}}, KeyCase{"\x1bOS", {Ext(0x3E)}},
        KeyCase{"\x1b[11~", {Ext(0x3B)}}, KeyCase{"\x1b[12~", {Ext(0x3C)}}, KeyCase{"\x1b[13~", {Ext(0x3D)}},
        KeyCase{"\x1b[14~", {Ext(0x3E)}}, KeyCase{"\x1b[15~", {Ext(0x3F)}}, KeyCase{"\x1b[17~", {Ext(0x40)}},
        KeyCase{"\x1b[18~", {Ext(0x41)}}, KeyCase{"\x1b[19~", {Ext(0x42)}}, KeyCase{"\x1b[20~", {Ext(0x43)}},
        KeyCase{"\x1b[21~", {Ext(0x44)}}, KeyCase{"\x1b[[A", {Ext(0x3B)}}, KeyCase{"\x1b[[E", {}},
        // Unknown sequences vanish whole.
        KeyCase{"\x1b[1;5A", {}}, KeyCase{"\x1b[3;2~", {}}, KeyCase{"\x1b[200~", {}}, KeyCase{"\x1b[M", {}},
        KeyCase{"\x1bOx", {}},
        KeyCase{"\x1b"
                "a",
                {}},
        // Characters.
        KeyCase{"a", {'a'}}, KeyCase{"Z", {'Z'}}, KeyCase{" ", {' '}}, KeyCase{"~", {'~'}}, KeyCase{"\r", {0x0D}},
        KeyCase{"\n", {0x0D}}, KeyCase{"\t", {0x09}}, KeyCase{"\x7f", {0x08}}, KeyCase{"\x08", {0x08}},
        KeyCase{"\x01", {0x01}}, KeyCase{"\x03", {0x03}}, KeyCase{"\x1a", {0x1A}}, KeyCase{"ä", {0x84}},
        KeyCase{"ö", {0x94}}, KeyCase{"ü", {0x81}}, KeyCase{"ß", {0xE1}}, KeyCase{"Ä", {0x8E}}, KeyCase{"Ö", {0x99}},
        KeyCase{"Ü", {0x9A}}, KeyCase{"é", {0x82}},
        // Without a CP437 cell: the code point, for the line editor to refuse aloud.
        KeyCase{"€", {kUnicodeKey | 0x20AC}}, KeyCase{"→", {kUnicodeKey | 0x2192}},
        KeyCase{"😀", {kUnicodeKey | 0x1F600}}, KeyCase{"\xa4", {}}));

TEST(FrameKeyDecoder, LoneEscComesOnlyWithTheTimeOut) {
  KeyDecoder d;
  d.Feed(0x1B);
  EXPECT_FALSE(d.HasKey());
  // ESC also begins every sequence in the table, so after this byte alone the decoder cannot
  // decide and must hold it.
  EXPECT_TRUE(d.Pending());
  d.TimeOut();
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.TakeKey(), kKeyEsc);
  EXPECT_FALSE(d.HasKey());
  EXPECT_FALSE(d.Pending());
}

TEST(FrameKeyDecoder, EscBeforeEscIsALoneEsc) {
  // The second ESC releases the first as a key and itself opens the sequence, with no time-out
  // needed.
  EXPECT_EQ(Decode("\x1b\x1b[A", false), (std::vector<int>{kKeyEsc, Ext(0x48)}));
  // Here the second ESC has nothing behind it, so it comes out through the time-out.
  EXPECT_EQ(Decode("\x1b\x1b"), (std::vector<int>{kKeyEsc, kKeyEsc}));
}

TEST(FrameKeyDecoder, UnfinishedSequenceIsDroppedByTheTimeOut) {
  for (const char* bytes : {"\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[["}) {
    // The + 1 skips the ESC, so that a failure message does not send it to the terminal.
    EXPECT_EQ(Decode(bytes), std::vector<int>{}) << bytes + 1;
    // Decode returns an empty list whether the bytes were refused at once or dropped late. This
    // second decoder gets no time-out and shows that they were still held until then.
    KeyDecoder d;
    for (const char* p = bytes; *p; ++p) d.Feed(static_cast<unsigned char>(*p));
    EXPECT_TRUE(d.Pending()) << bytes + 1;
  }
}

TEST(FrameKeyDecoder, UnknownSequenceDoesNotEatTheNextKeys) {
  // The sequence ends at its 'A'; the 'a' and 'b' behind it are ordinary keys.
  EXPECT_EQ(Decode("\x1b[1;5Aab\x1b[B", false), (std::vector<int>{'a', 'b', Ext(0x50)}));
}

TEST(FrameKeyDecoder, BrokenUtf8IsDroppedAndTheNextCharacterKept) {
  // C3 announces a second byte, but 'a' cannot be one: the C3 goes and the 'a' stays.
  EXPECT_EQ(Decode("\xc3"
                   "a"),
            std::vector<int>{'a'});
  // ESC breaks off the unfinished character too, and still opens its own sequence.
  EXPECT_EQ(Decode("\xc3\x1b[A", false), std::vector<int>{Ext(0x48)});
  // 80 and BF are continuation bytes with no lead byte in front.
  EXPECT_EQ(Decode("\x80\xbf"
                   "b"),
            std::vector<int>{'b'});
  // FF occurs nowhere in valid UTF-8.
  EXPECT_EQ(Decode("\xff"
                   "c"),
            std::vector<int>{'c'});
}

// A bare 0 would announce a scan code and make the next key vanish as one;
// the PC keyboard gives Ctrl-@ as 0 followed by scan code 03.
TEST(FrameKeyDecoder, NulByteIsCtrlAtAndDoesNotSwallowTheNextKey) {
  // The length 2 is needed: built from the pointer alone, the string would end at the NUL and be
  // empty.
  EXPECT_EQ(Decode(std::string("\0x", 2)), (std::vector<int>{Ext(0x03), 'x'}));
}

TEST(FrameKeyDecoder, UmlautSplitAcrossReadsStillArrives) {
  KeyDecoder d;
  // The half character must survive inside the decoder between calls: C3 BC together are U+00FC,
  // "ü", which is 0x81 in CP437.
  d.Feed(0xC3);
  EXPECT_FALSE(d.HasKey());
  d.Feed(0xBC);
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.TakeKey(), 0x81);
}

}  // namespace
}  // namespace bausatz::testing

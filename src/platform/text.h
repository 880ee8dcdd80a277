// Text in the run's encoding: code page 437 (one byte, one character, one
// column) or UTF-8 (characters of one to four bytes, zero to two columns).
// Every count, cut, column, case fold and conversion of text goes through
// here; character data (validity, width, case folding, letters) comes from
// utf8proc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace bausatz {

enum class Encoding : std::uint8_t { Cp437, Utf8 };

// What a file's bytes say about their encoding.
enum class FileEncoding : std::uint8_t {
  Undecided,  // no byte above 7F seen yet
  Ascii,      // no byte above 7F in the whole file
  Utf8,
  Cp437,
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

inline bool StartsWithBom(std::string_view bytes) { return bytes.substr(0, 3) == kByteOrderMark; }

// The decision for bytes that hold the file's first byte above 7F: UTF-8
// when every byte above 7F from there to the end of that line belongs to a
// valid UTF-8 sequence, else CP437. Undecided when no byte is above 7F.
// The bytes must reach the end of that line (or of the file).
FileEncoding DecideEncoding(std::string_view bytes);

// For the bytes of a file read as code page 437: where German text in
// Latin-1 or Windows-1252 shows (the first run of their umlauts with an
// ASCII letter on each side), or npos. A file that holds a CP437 umlaut
// (81 84 94 8E 99 9A E1 hex) anywhere gives npos.
std::size_t FindLatin1Word(std::string_view bytes);

// The encoding a file's decision gives to text read from it; a pure ASCII
// (or undecided) file takes `otherwise`.
inline Encoding EncodingOf(FileEncoding e, Encoding otherwise) {
  return e == FileEncoding::Utf8 ? Encoding::Utf8 : e == FileEncoding::Cp437 ? Encoding::Cp437 : otherwise;
}

// One character: its bytes at s[i], its code point (a byte that is no
// valid UTF-8 is one character of its own, code point kInvalidByte) and
// its display width.
constexpr char32_t kInvalidByte = 0xFFFFFFFF;
struct TextChar {
  std::size_t length;
  char32_t cp;
};
TextChar CharAt(Encoding e, std::string_view s, std::size_t i);

// Columns of a code point on the screen and in a file's layout: wide
// (East Asian wide and full-width) 2, combining marks 0, else 1. Control
// characters, invalid bytes and C1 controls take one column, as their
// shown glyph does.
int CodePointWidth(char32_t cp);

std::size_t CharCount(Encoding e, std::string_view s);
// Bytes of the first `chars` characters (all of s when it is shorter).
std::size_t CutToChars(Encoding e, std::string_view s, std::size_t chars);
// Bytes of the longest start of s within `bytes` that splits no UTF-8
// character (a byte that is no UTF-8 counts as one).
std::size_t CutToBytes(Encoding e, std::string_view s, std::size_t bytes);
std::size_t DisplayWidth(Encoding e, std::string_view s);
// Bytes of the longest start of s that fits in `columns`; a wide character
// that would not fit whole is left out, combining marks stay with their
// character. `width` (if given) receives the columns the start takes.
std::size_t CutToWidth(Encoding e, std::string_view s, std::size_t columns, std::size_t* width = nullptr);

// The form a search compares: CP437 upper-cased by UpcaseGerman's letters,
// UTF-8 by full Unicode case folding (ß and SS alike, É and é alike).
// Bytes that are no valid UTF-8 stay as they are.
std::string SearchFold(Encoding e, std::string_view s);

// Where UTF-8 text s, folded as SearchFold folds it, holds the needle
// (folded already) from the character at `from` on: the character whose
// fold the match begins in, the end of that character, and the end of the
// last character the match reaches; all npos for none. The same finds as
// SearchFold(s).find(needle), without a copy of the text: only the places
// that can begin the needle (its first byte in either letter case, and
// characters above 7F) are folded.
struct FoldedMatch {
  std::size_t start = std::string_view::npos;
  std::size_t charEnd = std::string_view::npos;
  std::size_t end = std::string_view::npos;
};
FoldedMatch FindFolded(std::string_view s, std::string_view needle, std::size_t from = 0);

// UpcaseGerman's letters (a to z and ä ö ü) upper-cased in the encoding,
// everything else unchanged: how names are compared.
std::string UpcaseNames(Encoding e, std::string_view s);

// A character of a word for the word selection of macro values: in CP437
// A to Z, a to z and digits, in UTF-8 Unicode letters, marks and digits;
// + - _ in both.
bool IsWordChar(Encoding e, const TextChar& c);

// Text from one encoding to the other. UTF-8 to CP437: a character without
// a CP437 cell becomes "?" and is counted in `replaced`; bytes that are no
// valid UTF-8 stay as they are. CP437 to UTF-8 is lossless (every byte its
// glyph above 7F, the control range kept as it is).
std::string ConvertText(std::string_view s, Encoding from, Encoding to, std::size_t* replaced = nullptr);

}  // namespace bausatz

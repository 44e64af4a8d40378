#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, decoded and encoded here and nowhere else.
//
// What counts as UTF-8 is what Unicode calls well formed: a lead byte, then as many bytes of
// 0x80-0xBF as it announces, spelling a code point in its shortest form, outside the surrogates
// (U+D800-U+DFFF) and at most U+10FFFF. Everything else is one bad byte at a time: a stray
// continuation byte, a lead that never starts a sequence (0xC0, 0xC1, 0xF5-0xFF), a lead whose
// continuation bytes are missing or wrong, an overlong form ("\xC0\xAF" for "/"), a surrogate
// ("\xED\xA0\x80") or a code point past U+10FFFF. Decoding stops at the bad sequence's first byte
// and goes on at the byte after it, so that a good character after a broken lead is not swallowed.
//
// What a reader makes of a bad byte is its own choice, but one of two:
// - lenient (text::toCp1252, libxml2's messages): each bad byte becomes one "?", and reading goes on;
// - strict (text::strictUtf8ToCp1252, validUtf8, text bound for an XML document, libxml2's
//   converter): the first bad byte refuses the whole text.
// Text that may come in pieces (libxml2's converter) keeps a sequence cut by the end of its piece
// for the next; everywhere else a cut sequence is a bad byte like any other.
namespace quelvane::text {

struct Utf8Sequence {
    enum class Kind {
        Character, // a well-formed sequence: `character` holds its code point
        Invalid, // a bad byte: `length` is 1
        Cut, // the text ends inside a sequence that was well formed so far: `length` is 1
    };
    Kind kind;
    char32_t character; // 0 unless a character
    std::size_t length; // the bytes that the sequence takes
};

// The sequence at the start of `text`, which must not be empty.
Utf8Sequence decodeUtf8(std::string_view text);

// Whether every byte of the text belongs to a well-formed sequence.
bool validUtf8(std::string_view text);

// The longest a character is in UTF-8.
inline constexpr std::size_t maxUtf8Length = 4;

// Writes the character's sequence into `out`, which has room for maxUtf8Length bytes, and returns
// its length. The character must be a code point that UTF-8 can hold (not a surrogate, at most
// U+10FFFF): what this program encodes comes from a table of its own or from a decoded sequence.
std::size_t encodeUtf8(char32_t character, char* out);
void appendUtf8(std::string& out, char32_t character);

} // namespace quelvane::text

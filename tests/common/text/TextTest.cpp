/*
 * Tests the text helpers. They convert between Windows-1252 and UTF-8 in both directions, with a
 * lenient conversion that marks what cannot be mapped with "?" and a strict one that returns no
 * value for input that is not UTF-8. They also decode and encode single UTF-8 sequences, trim,
 * escape and fold case, and parse integers, comma decimals and window handles. Parameterised
 * suites pair each input with its expected result. Refused parses must throw Error with the exact
 * sentence, quoting the text.
 */
#include "common/text/Text.h"

#include "common/Error.h"
#include "common/text/Utf8.h"
#include "common/text/Windows1252.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

using namespace quelvane;
using namespace quelvane::text;

namespace {

// One text in both encodings. Each pair must convert exactly in both directions, so only texts
// whose mapping is one to one belong here.
struct CodePageCase {
    std::string cp1252;
    std::string utf8;
};

class CodePage : public testing::TestWithParam<CodePageCase> { };

TEST_P(CodePage, ConvertsBothWays)
{
    EXPECT_EQ(toUtf8(GetParam().cp1252), GetParam().utf8);
    EXPECT_EQ(toCp1252(GetParam().utf8), GetParam().cp1252);
}

// Adjacent literals such as "S\xE1" "bado" are split because a hex escape swallows every hex digit
// that follows it, and b and a are hex digits. Bytes such as 0x81, which windows1252Byte maps to
// no character, still go to the same code point as two UTF-8 bytes and back.
INSTANTIATE_TEST_SUITE_P(Text, CodePage,
                         testing::Values(CodePageCase {"Aula 1", "Aula 1"}, CodePageCase {"F\xEDsica", "Física"},
                                         CodePageCase {"Mi\xE9rcoles S\xE1"
                                                       "bado",
                                                       "Miércoles Sábado"},
                                         CodePageCase {"\x80 \x8A\x9F\x85", "€ ŠŸ…"},
                                         CodePageCase {"\x81\x8D\x8F\x90\x9D",
                                                       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
                                         CodePageCase {"\xA0\xFF\xD1", "\xC2\xA0ÿÑ"}));

// Bytes 1 to 255 in one string must survive toUtf8 then toCp1252 unchanged, including those the
// table leaves undefined. The loop starts at 1, so the zero byte is not part of this check.
TEST(Text, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(toCp1252(toUtf8(all)), all);
}

// One "?" for each unmappable character, however many UTF-8 bytes it takes: the four bytes of the
// emoji give a single mark. The literal is split again so that b is not read as part of the \xFF
// escape.
TEST(Text, WhatTheCodePageLacksBecomesAQuestionMark)
{
    EXPECT_EQ(toCp1252("Ω≠ł"), "???");
    EXPECT_EQ(toCp1252("a😀b"), "a?b");
    EXPECT_EQ(toCp1252("a\xFF"
                       "b\xC3"),
              "a?b?"); // broken UTF-8: one mark per bad byte
}

// Text that must be UTF-8: what 1252 lacks still becomes "?", but bytes that are no UTF-8 at all
// (a 1252 letter, a cut sequence, an overlong or surrogate form) give nothing.
TEST(Text, StrictUtf8RefusesWhatIsNotUtf8)
{
    // Four valid sequences become one byte each: two that 1252 has, and two it lacks, which become
    // "?".
    EXPECT_EQ(strictUtf8ToCp1252("Ba\xC3\xB1o \xE2\x82\xAC \xD0\x96 \xEF\xBF\xBD"),
              std::optional<std::string>("Ba\xF1o \x80 ? ?"));
    // toUtf8 is applied to each bad text only to make a failure message readable.
    for (const std::string bad : {"Ba\xF1o", "\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_EQ(strictUtf8ToCp1252(bad), std::nullopt) << toUtf8(bad);
}

// One bad byte at a time: the lenient reading marks each with "?" and goes on at the next byte,
// the strict readings refuse the text.
struct Utf8Case {
    std::string bytes;
    Utf8Sequence::Kind kind; // of the first sequence
    char32_t character;
    // The number of bytes the decoder consumes. For every bad sequence it is 1, so a reader
    // resumes at the very next byte.
    std::size_t length;
    std::string lenient; // toCp1252 of the whole text
};

class Utf8Policy : public testing::TestWithParam<Utf8Case> { };

TEST_P(Utf8Policy, DecodesOrTakesOneBadByte)
{
    const Utf8Case& c = GetParam();
    // decodeUtf8 reads only the first sequence. The other checks below use the whole text.
    const Utf8Sequence sequence = decodeUtf8(c.bytes);
    EXPECT_EQ(sequence.kind, c.kind);
    EXPECT_EQ(sequence.character, c.character);
    EXPECT_EQ(sequence.length, c.length);
    EXPECT_EQ(toCp1252(c.bytes), c.lenient);
    // Every case is one sequence, good or bad, with what follows it.
    const bool valid = c.kind == Utf8Sequence::Kind::Character;
    EXPECT_EQ(validUtf8(c.bytes), valid);
    EXPECT_EQ(strictUtf8ToCp1252(c.bytes).has_value(), valid);
}

using Kind = Utf8Sequence::Kind;
// The first sequence of each case is decoded, invalid at its first byte, or cut by the end of the
// text. Invalid and cut both report character 0 and length 1. The lenient column shows one "?" for
// each byte of the bad part.
INSTANTIATE_TEST_SUITE_P(
    Text, Utf8Policy,
    testing::Values(
        // Well formed, from one byte to four, up to the last code point.
        Utf8Case {"A", Kind::Character, U'A', 1, "A"}, Utf8Case {"\xC3\xB1", Kind::Character, 0xF1, 2, "\xF1"},
        Utf8Case {"\xE2\x82\xAC", Kind::Character, 0x20AC, 3, "\x80"},
        Utf8Case {"\xF0\x9F\x98\x80", Kind::Character, 0x1F600, 4, "?"},
        Utf8Case {"\xF4\x8F\xBF\xBF", Kind::Character, 0x10FFFF, 4, "?"},
        // A byte that starts nothing: a stray continuation byte, leads that never lead.
        Utf8Case {"\x80", Kind::Invalid, 0, 1, "?"}, Utf8Case {"\xFF", Kind::Invalid, 0, 1, "?"},
        Utf8Case {"\xF5\x80\x80\x80", Kind::Invalid, 0, 1, "????"},
        // Overlong forms, surrogates, past U+10FFFF: every byte of them is bad.
        Utf8Case {"\xC0\xAF", Kind::Invalid, 0, 1, "??"}, Utf8Case {"\xE0\x80\xAF", Kind::Invalid, 0, 1, "???"},
        Utf8Case {"\xF0\x80\x80\xAF", Kind::Invalid, 0, 1, "????"},
        Utf8Case {"\xED\xA0\x80", Kind::Invalid, 0, 1, "???"},
        Utf8Case {"\xF4\x90\x80\x80", Kind::Invalid, 0, 1, "????"},
        // A broken lead does not swallow the good character after it.
        Utf8Case {"\xC3"
                  "A",
                  Kind::Invalid, 0, 1, "?A"},
        Utf8Case {"\xE2\x82"
                  "A",
                  Kind::Invalid, 0, 1, "??A"},
        // Cut by the end of the text.
        Utf8Case {"\xE2\x82", Kind::Cut, 0, 1, "??"}, Utf8Case {"\xF0\x9F\x98", Kind::Cut, 0, 1, "???"}));

// Boundaries of each encoded length: 0x7F is the last one-byte value and 0x80 the first two-byte
// one, and likewise 0x7FF/0x800 and 0xFFFF/0x10000, up to 0x10FFFF. Each value is encoded by
// appendUtf8 and must decode back to itself with the same length.
TEST(Text, EncodesEveryLengthOfSequence)
{
    for (const auto& [character, length] : std::initializer_list<std::pair<char32_t, std::size_t>> {
             {0, 1}, {0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}}) {
        std::string bytes;
        appendUtf8(bytes, character);
        // ASSERT ends the test at the first wrong length, so the decode checks never run on bytes
        // of the wrong size.
        ASSERT_EQ(bytes.size(), length) << static_cast<unsigned>(character);
        const Utf8Sequence back = decodeUtf8(bytes);
        EXPECT_EQ(back.kind, Utf8Sequence::Kind::Character);
        EXPECT_EQ(back.character, character);
        EXPECT_EQ(back.length, length);
    }
}

// The one table both directions and both readings use.
TEST(Text, Windows1252TableGoesBothWays)
{
    // Counts the bytes for which windows1252Character has no character. Every other byte must map
    // back to itself through windows1252Byte.
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const std::optional<char32_t> character = windows1252Character(byte);
        if (!character) {
            ++undefined;
            continue;
        }
        EXPECT_EQ(windows1252Byte(*character), std::optional<unsigned char>(byte)) << b;
    }
    EXPECT_EQ(undefined, 5);
    EXPECT_EQ(windows1252Byte(0x81), std::nullopt); // the undefined bytes stand for no character
    EXPECT_EQ(windows1252Byte(0x20AC), std::optional<unsigned char>(0x80));
    EXPECT_EQ(windows1252Byte(0x3A9), std::nullopt); // Ω
}

// Bytes below 0x20, the byte 0x7F, and code points U+0081 and U+009F written as two UTF-8 bytes
// all become a \x escape of their value. The no-break space, ñ and the euro sign pass through
// unchanged.
TEST(Text, PrintableEscapesEveryControlCharacter)
{
    EXPECT_EQ(printable("Ba\xC3\xB1o\x01\x1F\x7F\xC2\x81\xC2\x9F\xC2\xA0\xE2\x82\xAC"),
              "Ba\xC3\xB1o\\x01\\x1F\\x7F\\x81\\x9F\xC2\xA0\xE2\x82\xAC");
}

// trimControls strips every byte at or below the space from both ends and keeps blanks inside.
// trimTrailingBlanks strips only the end, so leading blanks stay.
TEST(Text, TrimRemovesEverythingAtOrBelowTheBlank)
{
    EXPECT_EQ(trimControls(" \t\r\n\x01Mate m\xC3\xA1ticas \x1F\n"), "Mate m\xC3\xA1ticas");
    EXPECT_EQ(trimControls(" \t "), "");
    EXPECT_EQ(trimControls("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0"); // a no-break space is no blank
    EXPECT_EQ(trimTrailingBlanks("  A1   "), "  A1");
}

TEST(Text, IntegersAsPlainDecimal)
{
    EXPECT_EQ(integerText(0), "0");
    EXPECT_EQ(integerText(512), "512");
    EXPECT_EQ(integerText(-35), "-35");
    // The lowest 32-bit value, whose magnitude does not fit in a positive 32-bit integer.
    EXPECT_EQ(integerText(-2147483648LL), "-2147483648");
}

// Folding follows the code page rather than ASCII alone. Accented capitals and the 0x8A/0x9A pair
// match, 0xD7 and 0xF7 do not, and texts of different length never match.
TEST(Text, CaseFoldingCoversTheCodePage)
{
    EXPECT_TRUE(equalsIgnoringCase("P1", "p1"));
    EXPECT_TRUE(equalsIgnoringCase("\xC1ULA", "\xE1ula")); // ÁULA / áula
    EXPECT_TRUE(equalsIgnoringCase("\x8A", "\x9A"));
    EXPECT_FALSE(equalsIgnoringCase("\xD7", "\xF7")); // × and ÷ are no pair
    EXPECT_FALSE(equalsIgnoringCase("A1", "A11"));
}

// File names of the working folder: ASCII letters only, whatever the locale says of other bytes.
TEST(Text, UpperAsciiChangesOnlyTheAsciiSmallLetters)
{
    EXPECT_EQ(upperAscii("asignomt.Mdx"), "ASIGNOMT.MDX");
    EXPECT_EQ(upperAscii("a-z_{`@[0"), "A-Z_{`@[0");
    EXPECT_EQ(upperAscii("\xE1\xC3\xB1"), "\xE1\xC3\xB1"); // 1252 "á", UTF-8 "ñ"
}

// An empty value means the text must be refused.
struct IntegerCase {
    std::string text;
    std::optional<std::int32_t> value;
};

class IntegerFromText : public testing::TestWithParam<IntegerCase> { };

// A refusal must throw Error whose message quotes the text after toUtf8, so a 1252 byte like 0xE1
// is quoted as UTF-8.
TEST_P(IntegerFromText, ConvertsOrNamesTheText)
{
    const auto& c = GetParam();
    if (c.value) {
        EXPECT_EQ(parseInteger(c.text), *c.value);
    } else {
        try {
            parseInteger(c.text);
            FAIL() << "accepted '" << c.text << "'";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "'" + toUtf8(c.text) + "' no es un valor entero válido");
        }
    }
}

// Leading zeros and a leading blank are accepted. A trailing blank, any other character, a bare
// sign, the empty text and 2147483648, one past the largest int32, are refused.
INSTANTIATE_TEST_SUITE_P(Text, IntegerFromText,
                         testing::Values(IntegerCase {"08", 8}, IntegerCase {"00", 0}, IntegerCase {"-5", -5},
                                         IntegerCase {" 7", 7}, IntegerCase {"2147483647", 2147483647},
                                         IntegerCase {"", {}}, IntegerCase {"8:", {}}, IntegerCase {":0", {}},
                                         IntegerCase {"7 ", {}}, IntegerCase {"1a", {}}, IntegerCase {"-", {}},
                                         IntegerCase {"2147483648", {}}, IntegerCase {"\xE1", {}}));

struct DecimalCase {
    std::string text;
    std::optional<double> value;
};

class DecimalFromText : public testing::TestWithParam<DecimalCase> { };

// Unlike the integer suite, the message quotes the text as given, with no conversion.
TEST_P(DecimalFromText, ReadsACommaSeparatorOnly)
{
    const auto& c = GetParam();
    if (c.value) {
        EXPECT_DOUBLE_EQ(parseDecimalComma(c.text), *c.value);
    } else {
        try {
            parseDecimalComma(c.text);
            FAIL() << "accepted '" << c.text << "'";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "'" + c.text + "' no es un valor punto flotante válido");
        }
    }
}

// Only a comma separates the fraction, and a text without one reads as a whole number. A point, a
// word, two commas or a lone comma are refused.
INSTANTIATE_TEST_SUITE_P(Text, DecimalFromText,
                         testing::Values(DecimalCase {"01,00", 1.0}, DecimalCase {"02,75", 2.75},
                                         DecimalCase {"2,5", 2.5}, DecimalCase {"3", 3.0}, DecimalCase {"-1,5", -1.5},
                                         DecimalCase {"", {}}, DecimalCase {"2.50", {}}, DecimalCase {"dos", {}},
                                         DecimalCase {"1,2,3", {}}, DecimalCase {",", {}}));

struct HandleCase {
    std::string text;
    std::optional<std::uint32_t> value;
};

class WindowHandle : public testing::TestWithParam<HandleCase> { };

// parseWindowHandle returns an empty optional instead of throwing. Digits of either case are
// accepted with no prefix, sign or blank. Leading zeros may go past eight digits, but 123456789
// has nine significant digits, which is over 32 bits, so it is refused.
TEST_P(WindowHandle, HexadecimalWithoutPrefix)
{
    EXPECT_EQ(parseWindowHandle(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Text, WindowHandle,
                         testing::Values(HandleCase {"1A2B", 0x1A2B}, HandleCase {"1a2b", 0x1A2B},
                                         HandleCase {"FFFFFFFF", 0xFFFFFFFFu}, HandleCase {"00001A2B", 0x1A2B},
                                         HandleCase {"0000000001A2B", 0x1A2B}, HandleCase {"0", 0},
                                         HandleCase {"123456789", {}}, HandleCase {"0x1A2B", {}}, HandleCase {"zz", {}},
                                         HandleCase {"", {}}, HandleCase {"-1", {}}, HandleCase {" 1A", {}}));

// Whole values print with no fraction, and 0.0 prints as "0".
TEST(Text, NumbersReadFromFieldsAsText)
{
    EXPECT_EQ(numberText(5.0), "5");
    EXPECT_EQ(numberText(-3.0), "-3");
    EXPECT_EQ(numberText(2.5), "2.5");
    EXPECT_EQ(numberText(0.0), "0");
}

} // namespace

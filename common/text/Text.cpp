/*
 * Converts between Windows-1252 bytes and UTF-8, folds and compares 1252 letter case, trims and
 * escapes text, and reads and writes integers, comma decimals and hex handles. Both conversions
 * use the 1252 tables and copy pure ASCII as it is. foldCase and equalsIgnoringCase share one byte
 * folding. The number parsers throw quelvane::Error quoting the text in UTF-8, while
 * parseWindowHandle returns nothing instead.
 */
#include "common/text/Text.h"

#include "common/Error.h"
#include "common/text/Utf8.h"
#include "common/text/Windows1252.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quelvane::text {

namespace {

// The five bytes that 1252 leaves undefined stand for the C1 controls of the same value, both
// ways, as the system's conversion has them.
char32_t codePointOf(unsigned char byte)
{
    return windows1252Character(byte).value_or(byte);
}

char byteFor(char32_t cp)
{
    if (const std::optional<unsigned char> byte = windows1252Byte(cp))
        return static_cast<char>(*byte);
    // A C1 code point comes back as the same byte only when that byte has no 1252 character, which
    // keeps the round trip with codePointOf. Every other unmapped code point becomes '?'.
    if (cp >= 0x80 && cp <= 0x9F && !windows1252Character(static_cast<unsigned char>(cp)))
        return static_cast<char>(cp);
    return '?';
}

bool isControlOrBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

unsigned char foldByte(unsigned char c)
{
    // Each capital sits 32 below its small letter, as 'A' 0x41 and 'a' 0x61, and the accented
    // range keeps that distance.
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // Accented capitals of 1252 (except the multiplication sign) and Š Œ Ž Ÿ.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

// Codes, times and most names are plain ASCII, which both conversions keep as it is.
bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string toUtf8(std::string_view cp1252)
{
    if (isAscii(cp1252))
        return std::string(cp1252);
    std::string out;
    // The extra quarter is only a starting capacity; appending grows past it as needed.
    out.reserve(cp1252.size() + cp1252.size() / 4);
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            appendUtf8(out, codePointOf(byte));
    }
    return out;
}

namespace {

// UTF-8 to 1252 bytes; nothing, when `strict`, at the first sequence that is not UTF-8.
std::optional<std::string> utf8ToCp1252(std::string_view utf8, bool strict)
{
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            out += utf8[pos++];
            continue;
        }
        const Utf8Sequence sequence = decodeUtf8(utf8.substr(pos));
        // A character with no 1252 byte becomes '?' through byteFor even in strict mode; strict
        // only rejects bytes that are not UTF-8.
        if (sequence.kind == Utf8Sequence::Kind::Character)
            out += byteFor(sequence.character);
        else if (strict)
            return std::nullopt;
        else
            out += '?';
        pos += sequence.length;
    }
    return out;
}

} // namespace

std::string toCp1252(std::string_view utf8)
{
    // The non-strict pass returns a string on every path, so the optional always holds one.
    return *utf8ToCp1252(utf8, false);
}

std::optional<std::string> strictUtf8ToCp1252(std::string_view utf8)
{
    return utf8ToCp1252(utf8, true);
}

std::string printable(std::string_view utf8)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        // C1 controls are U+0080 to U+009F: C2 80 to C2 9F.
        const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80
            && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (c1)
            byte = static_cast<unsigned char>(utf8[++i]);
        if (byte < 0x20 || byte == 0x7F || c1) {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string_view trimControls(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Every byte up to 0x20 counts, so spaces, tabs, CR and LF are trimmed, while bytes from 0x80
    // up are kept.
    while (begin < end && isControlOrBlank(text[begin]))
        ++begin;
    while (end > begin && isControlOrBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string_view trimTrailingBlanks(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return text.substr(0, end);
}

std::string_view first(std::string_view text, std::size_t n)
{
    return text.substr(0, std::min(n, text.size()));
}

std::string integerText(std::int64_t value)
{
    // 24 bytes hold the longest int64, 20 characters with its sign, so to_chars has room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string foldCase(std::string_view cp1252)
{
    std::string out(cp1252);
    for (char& c : out)
        c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Folding keeps lengths, so texts of different lengths are never equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldByte(static_cast<unsigned char>(a[i])) != foldByte(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::int32_t parseInteger(std::string_view text)
{
    // As the platform's conversion: leading blanks allowed, an optional sign, decimal digits,
    // nothing after them.
    std::string_view digits = text;
    // Only spaces are skipped; a tab, or a blank after the digits, makes the text invalid.
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    bool valid = !digits.empty();
    for (const char c : digits) {
        // Stopping once the value passes 0x80000000 keeps value * 10 + 9 well inside int64,
        // however many digits follow. The magnitude 2147483648 itself gets through the loop: with
        // '-' it gives INT32_MIN, and without it exceeds INT32_MAX and throws.
        if (c < '0' || c > '9' || value > 0x80000000LL) {
            valid = false;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    if (!valid || value > INT32_MAX || value < INT32_MIN)
        throw Error("'" + toUtf8(text) + "' no es un valor entero válido");
    return static_cast<std::int32_t>(value);
}

double parseDecimalComma(std::string_view text)
{
    // Digits with at most one comma as the separator, an optional sign; blanks around the
    // number are tolerated as the platform's conversion does. A point is not a separator.
    const std::string_view number = trimControls(text);
    std::string converted;
    bool digitSeen = false;
    bool commaSeen = false;
    bool valid = !number.empty();
    for (std::size_t i = 0; i < number.size() && valid; ++i) {
        const char c = number[i];
        if (c >= '0' && c <= '9') {
            digitSeen = true;
            converted += c;
        } else if (c == ',' && !commaSeen) {
            commaSeen = true;
            // Writing the comma as a point lets from_chars read it: "-3,5" becomes "-3.5" and
            // gives -3.5. A second comma or any point fails.
            converted += '.';
        } else if ((c == '-' || c == '+') && i == 0) {
            converted += c;
        } else {
            valid = false;
        }
    }
    double value = 0;
    if (valid && digitSeen) {
        // from_chars, unlike strtod, does not depend on the process's locale.
        const char* begin = converted.data() + (converted.front() == '+' ? 1 : 0);
        const auto result = std::from_chars(begin, converted.data() + converted.size(), value);
        valid = result.ec == std::errc() && result.ptr == converted.data() + converted.size();
    }
    // A sign or comma alone, such as "-" or ",", has no digit and throws.
    if (!valid || !digitSeen)
        throw Error("'" + toUtf8(text) + "' no es un valor punto flotante válido");
    return value;
}

std::optional<std::uint32_t> parseWindowHandle(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    int significant = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Leading zeros do not count toward the 8 digits. "0000ABCD1234" is taken, "123456789" has
        // nine and is refused, and the cap keeps the value within 32 bits.
        if (value != 0 || digit != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<std::uint32_t>(value);
}

std::string numberText(double value)
{
    // Whole numbers under 1e15 print with no point or exponent: 3.0 gives "3" and -0.0 gives "0".
    // Values such as 0.5 or 1e15 go on to to_chars.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return integerText(static_cast<std::int64_t>(value));
    // The shortest text that reads back as the same double.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace quelvane::text

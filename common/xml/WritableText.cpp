/*
 * Checks whether UTF-8 text may stand in an XML document, and gives the reason in Spanish when it
 * may not. It returns nothing when the text is writable.
 */
#include "common/xml/WritableText.h"

#include "common/text/Utf8.h"

#include <cstdint>
#include <cstdio>

namespace quelvane::xml {

namespace {

bool isXmlChar(std::uint32_t c)
{
    // These are the XML 1.0 characters: surrogates, U+FFFE, U+FFFF and most control characters are
    // excluded.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string codePointText(std::uint32_t c)
{
    char buffer[16];
    // At least four hex digits are printed: 0x1 gives "U+0001" and 0x1F600 gives "U+1F600".
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

} // namespace

std::optional<std::string> unwritableReason(std::string_view utf8)
{
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        // Only printable ASCII is skipped without decoding. Control bytes below 0x20 are decoded,
        // so tab, LF and CR pass and a byte such as 0x01 is reported as U+0001.
        if (byte >= 0x20 && byte < 0x80) {
            ++pos;
            continue;
        }
        const text::Utf8Sequence sequence = text::decodeUtf8(utf8.substr(pos));
        // A sequence that is invalid, or cut short at the end of the text, is refused here.
        if (sequence.kind != text::Utf8Sequence::Kind::Character)
            return "no es texto UTF-8 válido";
        if (!isXmlChar(sequence.character))
            return "contiene el carácter " + codePointText(sequence.character) + ", que un documento XML no admite";
        pos += sequence.length;
    }
    return std::nullopt;
}

} // namespace quelvane::xml

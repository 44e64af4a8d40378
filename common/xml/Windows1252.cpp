/*
 * Converts between windows-1252 and UTF-8 through libxml2's converter callbacks, and registers
 * them as libxml2's handler for that encoding when libxml2 has none. Each direction works one byte
 * or one character at a time. It stops at the end of input, at an output buffer too small for the
 * next result, or at a value it cannot convert. It then reports how much it read and wrote. Call
 * provideWindows1252 before libxml2 looks the encoding up by name.
 */
#include "common/xml/Windows1252.h"

#include "common/text/Utf8.h"
#include "common/text/Windows1252.h"

#include <cstring>
#include <libxml/encoding.h>
#include <mutex>
#include <optional>
#include <string_view>

namespace quelvane::xml {

int windows1252ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    // A null input converts nothing: both lengths become zero and the call succeeds.
    if (in == nullptr) {
        *outlen = 0;
        *inlen = 0;
        return 0;
    }
    int read = 0;
    int written = 0;
    int result = 0;
    while (read < *inlen) {
        const std::optional<char32_t> c = text::windows1252Character(in[read]);
        // A byte with no character stops here with -2, so the lengths cover only the bytes before
        // it.
        if (!c) {
            result = -2;
            break;
        }
        char sequence[text::maxUtf8Length];
        const std::size_t size = text::encodeUtf8(*c, sequence);
        // A sequence that does not fit stops the loop with result 0 and leaves its byte unread.
        // For example, a three-byte sequence with two bytes of room left is taken on a later call.
        if (written + static_cast<int>(size) > *outlen)
            break;
        std::memcpy(out + written, sequence, size);
        written += static_cast<int>(size);
        ++read;
    }
    *inlen = read;
    *outlen = written;
    return result;
}

int utf8ToWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    if (in == nullptr) {
        *outlen = 0;
        *inlen = 0;
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(in), static_cast<std::size_t>(*inlen));
    int read = 0;
    int written = 0;
    int result = 0;
    while (read < *inlen && written < *outlen) {
        const text::Utf8Sequence sequence = text::decodeUtf8(input.substr(static_cast<std::size_t>(read)));
        if (sequence.kind == text::Utf8Sequence::Kind::Cut)
            break; // the rest of the character comes with the next call
        // A malformed sequence is refused in the same way as a character that windows-1252 lacks.
        const std::optional<unsigned char> byte = sequence.kind == text::Utf8Sequence::Kind::Character
            ? text::windows1252Byte(sequence.character)
            : std::nullopt;
        if (!byte) {
            result = -2;
            break;
        }
        out[written++] = *byte;
        // Input advances by the whole sequence, for example by 2 for a two-byte character, while
        // output grows by one byte.
        read += static_cast<int>(sequence.length);
    }
    *inlen = read;
    *outlen = written;
    return result;
}

void provideWindows1252()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Asked by name, libxml2 opens an iconv converter where it has iconv; that one is the
        // system's, and ours is not needed.
        if (xmlCharEncodingHandlerPtr found = xmlFindCharEncodingHandler("windows-1252")) {
            // The found handler only answers whether one exists, so it is closed at once rather
            // than kept.
            xmlCharEncCloseFunc(found);
            return;
        }
        // Registered handlers live as long as libxml2: this one is freed by xmlCleanupParser.
        xmlNewCharEncodingHandler("windows-1252", windows1252ToUtf8, utf8ToWindows1252);
        // CP1252 becomes an alias only where libxml2 does not already resolve that name itself.
        if (xmlCharEncodingHandlerPtr alias = xmlFindCharEncodingHandler("CP1252"))
            xmlCharEncCloseFunc(alias);
        else
            xmlAddEncodingAlias("windows-1252", "CP1252");
    });
}

} // namespace quelvane::xml

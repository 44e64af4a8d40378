#include "common/xml/Windows1252.h"

#include <cstdint>
#include <libxml/encoding.h>
#include <mutex>

namespace quelvane::xml {

namespace {

// The characters of 0x80 to 0x9F; 0 where windows-1252 defines none. The rest is Latin-1.
constexpr char16_t high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte for a character, 0 for none (the character U+0000 never reaches here).
unsigned char byteFor(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (unsigned i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

int utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

int windows1252ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    if (in == nullptr) {
        *outlen = 0;
        *inlen = 0;
        return 0;
    }
    int read = 0;
    int written = 0;
    int result = 0;
    while (read < *inlen) {
        const unsigned char byte = in[read];
        char32_t c = byte;
        if (byte >= 0x80 && byte <= 0x9F) {
            c = high[byte - 0x80];
            if (c == 0) {
                result = -2;
                break;
            }
        }
        const int size = c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
        if (written + size > *outlen)
            break;
        if (size == 1) {
            out[written] = static_cast<unsigned char>(c);
        } else if (size == 2) {
            out[written] = static_cast<unsigned char>(0xC0 | (c >> 6));
            out[written + 1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            out[written] = static_cast<unsigned char>(0xE0 | (c >> 12));
            out[written + 1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            out[written + 2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        written += size;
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
    int read = 0;
    int written = 0;
    int result = 0;
    while (read < *inlen && written < *outlen) {
        const int size = utf8Length(in[read]);
        if (size == 0) {
            result = -2;
            break;
        }
        if (read + size > *inlen)
            break; // the rest of the character comes with the next call
        char32_t c = size == 1 ? in[read] : (in[read] & (0x7F >> size));
        bool wellFormed = true;
        for (int i = 1; i < size; ++i) {
            wellFormed = wellFormed && (in[read + i] & 0xC0) == 0x80;
            c = (c << 6) | (in[read + i] & 0x3F);
        }
        const unsigned char byte = wellFormed ? byteFor(c) : 0;
        if (byte == 0 && c != 0) {
            result = -2;
            break;
        }
        out[written++] = byte;
        read += size;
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
            xmlCharEncCloseFunc(found);
            return;
        }
        // Registered handlers live as long as libxml2: this one is freed by xmlCleanupParser.
        xmlNewCharEncodingHandler("windows-1252", windows1252ToUtf8, utf8ToWindows1252);
        if (xmlCharEncodingHandlerPtr alias = xmlFindCharEncodingHandler("CP1252"))
            xmlCharEncCloseFunc(alias);
        else
            xmlAddEncodingAlias("windows-1252", "CP1252");
    });
}

} // namespace quelvane::xml

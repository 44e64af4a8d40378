/*
 * Decodes and encodes UTF-8 one sequence at a time. decodeUtf8 reads the sequence at the start of
 * a view and reports a character, a bad byte or a cut. validUtf8 walks a whole text through it,
 * and encodeUtf8 and appendUtf8 write a code point back out. Validity rests on the lead byte's
 * range and on bounds for the second byte; the later bytes are only checked as continuation bytes.
 */
#include "common/text/Utf8.h"

namespace quelvane::text {

Utf8Sequence decodeUtf8(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {Utf8Sequence::Kind::Character, lead, 1};
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF
    // at once; the bytes after it need only be continuation bytes.
    std::size_t length = 0;
    char32_t character = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Example: lead 0xC3 then 0xA9 gives 0xC3 & 0x1F = 0x03, then (0x03 << 6) | (0xA9 & 0x3F) =
    // 0xC0 | 0x29 = U+00E9, length 2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0Fu;
        // After 0xE0 the second byte must be at least 0xA0, or the code point would fit in two
        // bytes; after 0xED it stops at 0x9F, so U+D800-U+DFFF never decode.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07u;
        // After 0xF0 the second byte must be at least 0x90, which rules out overlong four-byte
        // forms; after 0xF4 it must be at most 0x8F, which keeps the result at or below U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {Utf8Sequence::Kind::Invalid, 0, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Running out before the sequence ends reports Cut with length 1, so a caller that treats
        // it as a bad byte resumes at the next byte.
        if (i == text.size())
            return {Utf8Sequence::Kind::Cut, 0, 1};
        const unsigned char next = byte(i);
        if (i == 1 ? (next < low || next > high) : (next & 0xC0u) != 0x80u)
            return {Utf8Sequence::Kind::Invalid, 0, 1};
        character = (character << 6) | (next & 0x3Fu);
    }
    return {Utf8Sequence::Kind::Character, character, length};
}

bool validUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII bytes are stepped over here without a call to the decoder.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Utf8Sequence sequence = decodeUtf8(text.substr(pos));
        if (sequence.kind != Utf8Sequence::Kind::Character)
            return false;
        pos += sequence.length;
    }
    return true;
}

std::size_t encodeUtf8(char32_t character, char* out)
{
    const auto put = [&](std::size_t i, char32_t bits) { out[i] = static_cast<char>(bits); };
    if (character < 0x80) {
        put(0, character);
        return 1;
    }
    if (character < 0x800) {
        put(0, 0xC0 | (character >> 6));
        put(1, 0x80 | (character & 0x3F));
        return 2;
    }
    if (character < 0x10000) {
        put(0, 0xE0 | (character >> 12));
        put(1, 0x80 | ((character >> 6) & 0x3F));
        put(2, 0x80 | (character & 0x3F));
        return 3;
    }
    put(0, 0xF0 | (character >> 18));
    put(1, 0x80 | ((character >> 12) & 0x3F));
    put(2, 0x80 | ((character >> 6) & 0x3F));
    put(3, 0x80 | (character & 0x3F));
    return 4;
}

void appendUtf8(std::string& out, char32_t character)
{
    // The buffer holds maxUtf8Length bytes, the most that encodeUtf8 writes for any code point up
    // to U+10FFFF.
    char sequence[maxUtf8Length];
    out.append(sequence, encodeUtf8(character, sequence));
}

} // namespace quelvane::text

#pragma once

#include <array>
#include <optional>

// Windows-1252, the code page of the working tables: one table for every reader and writer of it.
// Below 0x80 and from 0xA0 on, a byte is the character of the same number, as in Latin-1; the
// 32 bytes between are the table's.
namespace quelvane::text {

namespace detail {

// The characters of 0x80 to 0x9F; 0 for the five bytes that windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D).
inline constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace detail

// The character a byte stands for; nothing for an undefined byte.
inline std::optional<char32_t> windows1252Character(unsigned char byte)
{
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    if (const char16_t character = detail::windows1252High[byte - 0x80])
        return character;
    return std::nullopt;
}

// The byte that stands for a character; nothing for a character that windows-1252 lacks.
inline std::optional<unsigned char> windows1252Byte(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    for (unsigned i = 0; i < detail::windows1252High.size(); ++i)
        if (detail::windows1252High[i] != 0 && detail::windows1252High[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

} // namespace quelvane::text

#pragma once

#include "common/dbase/DbfHeader.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The code page in which a table says its text is written, and how its bytes become the
// Windows-1252 bytes that the engine works in. Hosts on DOS code pages (437, 850) write the same
// letters as other bytes: ó is 0xA2 in 850 and 0xF3 in 1252.
namespace quelvane::dbase {

struct TextEncoding {
    // 1252 for a table that names no driver or one this engine does not know: what every writer
    // of the working tables' family assumes.
    int codePage = 1252;
    // Bytes 0x80 to 0xFF to their 1252 bytes: "?" for a letter that 1252 lacks, 0 for a byte this
    // engine cannot read (a code page it has no table for). Null where the bytes are 1252 already,
    // so that the common case costs no conversion at all.
    const std::array<unsigned char, 128>* highBytes = nullptr;

    bool converts() const { return highBytes != nullptr; }
};

TextEncoding textEncoding(const TableLayout& layout);

// "el controlador de idioma 0x02" or "el controlador de idioma DB850ES0", for messages.
std::string languageDriverText(const TableLayout& layout);

} // namespace quelvane::dbase

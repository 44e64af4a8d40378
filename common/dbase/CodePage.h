#pragma once

#include "common/dbase/DbfHeader.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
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
    // UTF-8 text, converted a character at a time instead.
    bool utf8 = false;
    // For messages: the code page ("850", "UTF-8", "«KOI8-R»") and what declares it ("el
    // controlador de idioma 0x02", "el archivo SOLUC.cpg").
    std::string shownName = "1252";
    std::string declaredBy;

    bool converts() const { return highBytes != nullptr || utf8; }
};

// What the table's header says. Where the header says nothing (driver id 0, no driver name), the
// code page file that some writers put beside the table instead (`codePageFile`, its text, from
// the file named `codePageFileName`) says it, in the names those writers use ("UTF-8", "CP1252",
// "ANSI 1252", "850", "ISO-8859-1" ...).
TextEncoding textEncoding(const TableLayout& layout, const std::optional<std::string>& codePageFile = std::nullopt,
                          std::string_view codePageFileName = {});

// The text of the code page file beside a .DBF file (SOLUC.cpg or SOLUC.CPG); nothing when there
// is none.
std::optional<std::string> readCodePageFile(const std::filesystem::path& dbfFile, std::string* fileName = nullptr);

// "el controlador de idioma 0x02" or "el controlador de idioma DB850ES0", for messages.
std::string languageDriverText(const TableLayout& layout);

} // namespace quelvane::dbase

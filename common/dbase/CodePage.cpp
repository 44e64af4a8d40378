#include "common/dbase/CodePage.h"

#include "common/platform/Files.h"
#include "common/text/Text.h"

#include <charconv>
#include <system_error>

namespace quelvane::dbase {

namespace {

using HighBytes = std::array<unsigned char, 128>;

// clang-format off
// Code page 437 (the original DOS one) to 1252; box drawing and Greek letters become "?".
constexpr HighBytes cp437 = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x3F, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x3F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xDF, 0x3F, 0x3F, 0x3F, 0x3F, 0xB5, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xB1, 0x3F, 0x3F, 0x3F, 0x3F, 0xF7, 0x3F, 0xB0, 0x3F, 0xB7, 0x3F, 0x3F, 0xB2, 0x3F, 0xA0,
};

// Code page 850 (DOS, Western Europe) to 1252; box drawing and the dotless i become "?".
constexpr HighBytes cp850 = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xC1, 0xC2, 0xC0, 0xA9, 0x3F, 0x3F, 0x3F, 0x3F, 0xA2, 0xA5, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xE3, 0xC3, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x3F, 0xCD, 0xCE, 0xCF, 0x3F, 0x3F, 0x3F, 0x3F, 0xA6, 0xCC, 0x3F,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE, 0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x3F, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x3F, 0xA0,
};

// ISO 8859-1 to 1252: the same letters from 0xA0 on; its C1 controls have no place in text.
constexpr HighBytes iso88591 = {
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// A code page with no table here: its letters above 0x7F cannot be read, while plain ASCII
// (every key that intake gives out) reads the same in all of them.
constexpr HighBytes unreadable = {};

// The driver ids that dBase and FoxPro write at byte 29, and the code page of each. An id not
// listed is read as 1252, as before the driver was looked at: an odd byte there is likelier a
// writer's quirk than a table in another code page.
struct DriverId {
    std::uint8_t id;
    int codePage;
};

constexpr DriverId driverIds[] = {
    {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},   {0x09, 437},   {0x0A, 850},
    {0x0B, 437},   {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},   {0x11, 437},   {0x12, 850},
    {0x13, 932},   {0x14, 850},   {0x15, 437},   {0x16, 850},   {0x17, 865},   {0x18, 437},   {0x19, 437},
    {0x1A, 850},   {0x1B, 437},   {0x1C, 863},   {0x1D, 850},   {0x1F, 852},   {0x22, 852},   {0x23, 852},
    {0x24, 860},   {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x40, 852},   {0x4D, 936},   {0x4E, 949},
    {0x4F, 950},   {0x50, 874},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252},  {0x64, 852},   {0x65, 866},
    {0x66, 865},   {0x67, 861},   {0x6A, 737},   {0x6B, 857},   {0x6C, 863},   {0x78, 950},   {0x79, 949},
    {0x7A, 936},   {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},  {0x86, 737},   {0x87, 852},
    {0x88, 857},   {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250},  {0xC9, 1251},  {0xCA, 1254},
    {0xCB, 1253},  {0xCC, 1257},  {0xF0, 65001},
};

// clang-format on

int codePageOfId(std::uint8_t id)
{
    for (const DriverId& known : driverIds)
        if (known.id == id)
            return known.codePage;
    return 1252;
}

// The database engine's dBase drivers: "DBWIN" and a language for Windows ANSI, "DB" and the DOS
// code page's number otherwise ("DB850ES0", "DB437US0", "DB866RU0"). 0 for a name of no such form.
int codePageOfName(std::string_view name)
{
    const std::string upper = text::upperAscii(name);
    if (upper.starts_with("DBWIN"))
        return 1252;
    if (upper.size() >= 5 && upper.starts_with("DB")) {
        int number = 0;
        const auto [end, error] = std::from_chars(upper.data() + 2, upper.data() + 5, number);
        if (error == std::errc() && end == upper.data() + 5)
            return number;
    }
    return 0;
}

constexpr int utf8CodePage = 65001;
constexpr int latin1CodePage = 28591;

// The names that writers put in a code page file, with or without the separators and prefixes
// they vary in ("CP850", "OEM 850", "IBM850", "850"); 0 for a name of none of them.
int codePageOfFileName(std::string_view name)
{
    std::string letters;
    for (const char c : text::upperAscii(name))
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            letters += c;
    for (const std::string_view prefix : {"WINDOWS", "ANSI", "OEM", "IBM", "CP"}) {
        if (letters.starts_with(prefix)) {
            letters.erase(0, prefix.size());
            break;
        }
    }
    if (letters == "UTF8" || letters == "65001")
        return utf8CodePage;
    if (letters == "LATIN1" || letters == "ISO88591" || letters == "88591" || letters == "28591")
        return latin1CodePage;
    for (const int known : {1252, 850, 437}) {
        if (letters == std::to_string(known))
            return known;
    }
    return 0;
}

TextEncoding encodingOf(int codePage)
{
    TextEncoding encoding;
    encoding.codePage = codePage;
    switch (codePage) {
    case 1252:
        break;
    case 437:
        encoding.highBytes = &cp437;
        break;
    case 850:
        encoding.highBytes = &cp850;
        break;
    case latin1CodePage:
        encoding.highBytes = &iso88591;
        encoding.shownName = "ISO-8859-1";
        return encoding;
    case utf8CodePage:
        encoding.utf8 = true;
        encoding.shownName = "UTF-8";
        return encoding;
    default:
        encoding.highBytes = &unreadable;
        break;
    }
    encoding.shownName = std::to_string(codePage);
    return encoding;
}

} // namespace

TextEncoding textEncoding(const TableLayout& layout, const std::optional<std::string>& codePageFile,
                          std::string_view codePageFileName)
{
    int codePage = layout.languageDriverName.empty() ? 0 : codePageOfName(layout.languageDriverName);
    if (codePage != 0 || layout.languageDriverId != 0 || !codePageFile) {
        if (codePage == 0)
            codePage = layout.languageDriverId == 0 ? 1252 : codePageOfId(layout.languageDriverId);
        TextEncoding encoding = encodingOf(codePage);
        encoding.declaredBy = languageDriverText(layout);
        return encoding;
    }
    const std::string_view name = text::trimControls(*codePageFile);
    const std::string file = codePageFileName.empty() ? std::string("el archivo de página de códigos")
                                                      : "el archivo " + text::toUtf8(codePageFileName);
    codePage = name.empty() ? 1252 : codePageOfFileName(name);
    TextEncoding encoding = encodingOf(codePage);
    if (codePage == 0) {
        encoding.codePage = 0;
        encoding.shownName = "«" + text::toUtf8(text::first(name, 40)) + "»";
    }
    encoding.declaredBy = file;
    return encoding;
}

std::optional<std::string> readCodePageFile(const std::filesystem::path& dbfFile, std::string* fileName)
{
    for (const char* extension : {".cpg", ".CPG"}) {
        std::filesystem::path file = dbfFile;
        file.replace_extension(extension);
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        if (fileName != nullptr)
            *fileName = file.filename().string();
        // A name, a line at most: anything longer is not a code page file.
        return platform::readFile(file).substr(0, 256);
    }
    return std::nullopt;
}

std::string languageDriverText(const TableLayout& layout)
{
    if (!layout.languageDriverName.empty())
        return "el controlador de idioma " + layout.languageDriverName;
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("el controlador de idioma 0x") + digits[layout.languageDriverId >> 4]
        + digits[layout.languageDriverId & 0x0F];
}

} // namespace quelvane::dbase

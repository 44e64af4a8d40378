/*
 * Parses and checks the header of a .DBF file, and builds or restamps the level 7 header that the
 * working tables are written with. readLayout hands the bytes to LayoutReader, which settles the
 * flavour from the version byte, reads the fixed header and walks the field descriptors up to the
 * 0x0D terminator, refusing through fail() every size, width or offset that disagrees with
 * another. level7Header lays out fields in the level 7 format and calls stampHeader, which can
 * also refresh the date and record count of an existing header alone.
 */
#include "common/dbase/DbfHeader.h"

#include "common/Error.h"
#include "common/text/Text.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace quelvane::dbase {

namespace {

// Sizes of the fixed header and of one field descriptor; a header is its fixed part, one
// descriptor per field and the terminator byte.
constexpr std::size_t level7FixedHeader = 68;
constexpr std::size_t level7Descriptor = 48;
constexpr std::size_t shortFixedHeader = 32;
constexpr std::size_t shortDescriptor = 32;
constexpr char terminator = 0x0D;

// Read through an unsigned type, so bytes above 0x7F give 128 to 255 rather than negative chars.
std::uint8_t byteAt(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint8_t>(bytes[at]);
}

// Low byte first: the bytes 0x34 0x12 read as 0x1234; the 32-bit form joins two of these, the
// second shifted up 16 bits.
std::uint32_t littleEndian16(std::string_view bytes, std::size_t at)
{
    return byteAt(bytes, at) | (std::uint32_t {byteAt(bytes, at + 1)} << 8);
}

std::uint32_t littleEndian32(std::string_view bytes, std::size_t at)
{
    return littleEndian16(bytes, at) | (littleEndian16(bytes, at + 2) << 16);
}

void putLittleEndian16(std::string& bytes, std::size_t at, std::size_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void putLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    putLittleEndian16(bytes, at, value & 0xFFFF);
    putLittleEndian16(bytes, at + 2, value >> 16);
}

std::string hexByte(std::uint8_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 0x0F];
}

// A name stored NUL-padded (and by some writers blank-padded) in `size` bytes.
std::string storedName(std::string_view bytes)
{
    // Cut at the first NUL, then strip trailing blanks, so NAME followed by NULs and NAME followed
    // by spaces both give NAME; with no NUL, find gives npos and substr keeps every byte.
    const std::size_t end = bytes.find('\0');
    std::string_view name = bytes.substr(0, end);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return std::string(name);
}

// Holds views of the bytes and of the label for one read() call; it owns none of them, so the
// strings behind them must outlive it.
class LayoutReader {
public:
    // `file` is the whole file, or its beginning where `fileSize` is larger.
    LayoutReader(std::string_view file, std::uint64_t fileSize, std::string_view label)
        : file_(file)
        , size_(fileSize)
        , label_(label)
    {
    }

    TableLayout read()
    {
        // This 32-byte check comes before byte 0 is read, so the offsets of the short layout are
        // in range; level 7 needs the second check once its larger header is known.
        if (size_ < shortFixedHeader)
            fail("el archivo (" + std::to_string(size_) + " bytes) es más corto que la cabecera de una tabla");
        TableLayout layout;
        layout.version = byteAt(file_, 0);
        layout.flavour = flavourOf(layout.version);
        const bool level7 = layout.flavour == Flavour::Level7;
        const std::size_t fixedHeader = level7 ? level7FixedHeader : shortFixedHeader;
        const std::size_t descriptorSize = level7 ? level7Descriptor : shortDescriptor;
        if (size_ < fixedHeader)
            fail("el archivo (" + std::to_string(size_) + " bytes) es más corto que la cabecera de una tabla");

        // Record count at 4, header length at 8, record length at 10, index flag at 28 and driver
        // id at 29 lie in every layout's first 32 bytes; only level 7 has the driver name, at 32
        // to 63.
        layout.recordCount = littleEndian32(file_, 4);
        layout.headerLength = littleEndian16(file_, 8);
        layout.recordLength = littleEndian16(file_, 10);
        layout.productionIndex = byteAt(file_, 28) != 0;
        layout.languageDriverId = byteAt(file_, 29);
        if (level7)
            layout.languageDriverName = storedName(file_.substr(32, 32));
        if (layout.headerLength > size_)
            fail("la cabecera declara " + std::to_string(layout.headerLength) + " bytes y el archivo solo tiene "
                 + std::to_string(size_));

        // Descriptors run up to the terminator; they are looked for up to the end of the file so
        // that a header length too small for them is told apart from a missing terminator.
        std::size_t end = fixedHeader;
        // Steps a whole descriptor at a time and tests only the byte where the next one would
        // start: a level 3 table with two fields must have its terminator at 32 + 2 × 32 = 96.
        while (end < file_.size() && file_[end] != terminator)
            end += descriptorSize;
        if (end >= file_.size())
            fail("la lista de campos no termina con el byte 0x0D");
        // The terminator takes a byte of its own: with it at 96, the declared header length must
        // be at least 97.
        if (end + 1 > layout.headerLength)
            fail("la longitud de cabecera declarada (" + std::to_string(layout.headerLength)
                 + " bytes) no alcanza para sus campos, que ocupan " + std::to_string(end + 1));
        if (end == fixedHeader)
            fail("no tiene ningún campo");
        if (layout.recordLength == 0)
            fail("la longitud de registro declarada es 0");

        std::size_t offset = 1; // the deletion flag
        for (std::size_t at = fixedHeader; at < end; at += descriptorSize) {
            FieldLayout field = readDescriptor(file_.substr(at, descriptorSize), layout.flavour);
            const std::string shownName = "el campo " + text::toUtf8(field.def.name);
            if (field.def.width == 0)
                fail(shownName + " tiene anchura 0");
            const int expected = fixedWidth(field.def.type, layout.flavour);
            if (expected != 0 && field.def.width != expected)
                fail(shownName + " de tipo " + std::string(1, static_cast<char>(field.def.type)) + " tiene anchura "
                     + std::to_string(field.def.width) + " en lugar de " + std::to_string(expected));
            // Each field starts where the previous one ended: widths 10 and 4 give offsets 1 and
            // 11 and end at 15, which must then equal the declared record length.
            field.offset = offset;
            offset += static_cast<std::size_t>(field.def.width);
            if (offset > layout.recordLength)
                fail(shownName + " termina en el byte " + std::to_string(offset) + ", más allá del registro de "
                     + std::to_string(layout.recordLength) + " bytes");
            layout.fields.push_back(std::move(field));
        }
        if (offset != layout.recordLength)
            fail("la longitud de registro declarada (" + std::to_string(layout.recordLength)
                 + " bytes) no es la suma de sus campos más el byte de borrado (" + std::to_string(offset) + ")");

        // A record count beyond the file is refused rather than read as far as the bytes go: a
        // table cut short is damaged, and reading part of it would pass the damage on unnoticed.
        const std::uint64_t available = (size_ - layout.headerLength) / layout.recordLength;
        // The checks above keep headerLength within size_ and recordLength above 0, so the
        // division holds: 1000 bytes, a 213-byte header and 50-byte records give (1000 - 213) / 50
        // = 15, and a count of 16 is refused.
        if (layout.recordCount > available)
            fail("declara " + std::to_string(layout.recordCount) + " registros pero el archivo solo contiene "
                 + std::to_string(available));
        return layout;
    }

private:
    // Every refusal passes through here, so each message names the table and calls it damaged;
    // [[noreturn]] lets read() go on after a check with no else.
    [[noreturn]] void fail(const std::string& reason) const
    {
        throw Error("La tabla " + std::string(label_) + " está dañada: " + reason + ".");
    }

    // The low three bits pick the layout: 0x03 and 0x83 give level 3, 0x04 and 0x8C level 7. 0x30
    // to 0x32 and 0xF5 are matched first because their low bits match no layout; any other byte is
    // refused as an unknown format.
    Flavour flavourOf(std::uint8_t version) const
    {
        if (version == 0x30 || version == 0x31 || version == 0x32)
            return Flavour::Fox;
        // FoxPro 2 with memo: the dBase III layout, whatever its low bits say.
        if (version == 0xF5)
            return Flavour::Level3;
        if ((version & 0x07) == 3)
            return Flavour::Level3;
        if ((version & 0x07) == 4)
            return Flavour::Level7;
        throw Error("La tabla " + std::string(label_) + " no es una tabla dBase de un formato conocido (primer byte "
                    + hexByte(version) + ").");
    }

    // Level 7 names take 32 bytes, with type, width and decimals at 32 to 34 and the index flag at
    // 37; the short layouts take 11, with them at 11, 16, 17 and 31. Width is one byte, so 0 to
    // 255, and the type letter is cast as it stands.
    static FieldLayout readDescriptor(std::string_view descriptor, Flavour flavour)
    {
        FieldLayout field;
        if (flavour == Flavour::Level7) {
            field.def.name = storedName(descriptor.substr(0, 32));
            field.def.type = static_cast<FieldType>(descriptor[32]);
            field.def.width = byteAt(descriptor, 33);
            field.def.decimals = byteAt(descriptor, 34);
            field.indexFlag = byteAt(descriptor, 37) != 0;
        } else {
            field.def.name = storedName(descriptor.substr(0, 11));
            field.def.type = static_cast<FieldType>(descriptor[11]);
            field.def.width = byteAt(descriptor, 16);
            field.def.decimals = byteAt(descriptor, 17);
            field.indexFlag = byteAt(descriptor, 31) != 0;
        }
        return field;
    }

    std::string_view file_;
    std::uint64_t size_;
    std::string_view label_;
};

} // namespace

Date today()
{
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections below; localtime_s and
    // localtime_r fill this local struct rather than a shared one.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return Date {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TableLayout readLayout(std::string_view file, std::string_view label)
{
    return LayoutReader(file, file.size(), label).read();
}

// Here file_ is only the head: descriptors and the terminator are looked for in those bytes, while
// every size check uses fileSize.
TableLayout readLayout(std::string_view head, std::uint64_t fileSize, std::string_view label)
{
    return LayoutReader(head, fileSize, label).read();
}

int fixedWidth(FieldType type, Flavour flavour)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoIncrement:
        return 4;
    case FieldType::Double:
    case FieldType::Timestamp:
    case FieldType::Currency:
        return 8;
    case FieldType::FoxDouble:
        // In the other families "B" is a memo pointer of any width.
        return flavour == Flavour::Fox ? 8 : 0;
    default:
        return 0;
    }
}

std::string level7Header(const std::vector<FieldDef>& fields, int indexedField, std::uint32_t recordCount, Date date)
{
    // Three fields give 68 + 48 × 3 + 1 = 213 header bytes; the record begins with the one-byte
    // deletion flag, so widths 10, 4 and 8 give a record length of 23.
    const std::size_t headerLength = level7FixedHeader + level7Descriptor * fields.size() + 1;
    std::size_t recordLength = 1;
    for (const FieldDef& field : fields)
        recordLength += static_cast<std::size_t>(field.width);

    std::string header(headerLength, '\0');
    header[0] = 0x04;
    stampHeader(header, recordCount, date);
    putLittleEndian16(header, 8, headerLength);
    putLittleEndian16(header, 10, recordLength);
    header[28] = indexedField >= 0 ? 0x01 : 0x00;
    static constexpr std::string_view languageDriver = "DBWINUS0";
    std::memcpy(header.data() + 32, languageDriver.data(), languageDriver.size());

    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t at = level7FixedHeader + level7Descriptor * i;
        const FieldDef& field = fields[i];
        // At most 31 bytes of the name are copied, so the 32-byte slot always keeps a NUL for
        // storedName to stop at.
        std::memcpy(header.data() + at, field.name.data(), std::min<std::size_t>(field.name.size(), 31));
        header[at + 32] = static_cast<char>(field.type);
        header[at + 33] = static_cast<char>(field.width);
        header[at + 34] = static_cast<char>(field.decimals);
        // The same byte 37 that readDescriptor reads back as indexFlag; only the field at
        // indexedField gets it, and none when it is -1.
        header[at + 37] = static_cast<int>(i) == indexedField ? 0x01 : 0x00;
    }
    header[headerLength - 1] = terminator;
    return header;
}

void stampHeader(std::string& header, std::uint32_t recordCount, Date date)
{
    // The year is kept as years since 1900 in one byte, month and day as they are; the record
    // count goes little-endian at byte 4.
    header[1] = static_cast<char>(date.year - 1900);
    header[2] = static_cast<char>(date.month);
    header[3] = static_cast<char>(date.day);
    putLittleEndian32(header, 4, recordCount);
}

} // namespace quelvane::dbase

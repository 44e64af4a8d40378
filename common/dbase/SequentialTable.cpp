#include "common/dbase/SequentialTable.h"

#include "common/Error.h"
#include "common/dbase/DbfHeader.h"
#include "common/dbase/FieldCodec.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/PathText.h"
#include "common/text/Text.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace quelvane::dbase {

namespace fs = std::filesystem;

namespace {

constexpr char deletedFlag = '*';
// Pieces of a quarter of a megabyte: few reads, and the same few pages of memory reused.
constexpr std::size_t pieceBytes = 256 * 1024;

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return upper(x) == upper(y); });
}

// As Table names a table: its name in capitals, and where it lies.
std::string tableName(const fs::path& dbfFile)
{
    std::string name = platform::pathText(dbfFile.stem());
    std::transform(name.begin(), name.end(), name.begin(), upper);
    return name;
}

std::string tableLabel(const fs::path& dbfFile)
{
    return tableName(dbfFile) + " (" + platform::pathText(dbfFile) + ")";
}

} // namespace

struct SequentialTable::Impl {
    Impl(const fs::path& dbfFile, platform::ExclusiveFile&& opened)
        : name(tableName(dbfFile))
        , label(tableLabel(dbfFile))
        , handle(std::move(opened))
    {
    }

    std::string name;
    std::string label;
    platform::ExclusiveFile handle;
    TableLayout layout;
    std::vector<FieldDef> defs;
    std::vector<Storage> storages;
    std::size_t rows = 0; // stored rows, deleted ones included
    std::size_t rowsPerPiece = 1;
    // The piece in memory: rows pieceFirst to pieceFirst + pieceRows - 1.
    std::string piece;
    std::size_t pieceFirst = 0;
    std::size_t pieceRows = 0;
    std::size_t current = 0; // == rows at the end of the table

    void checkOpen() const
    {
        if (!handle.isOpen())
            throw Error("La tabla " + label + " está cerrada.");
    }

    void load(std::size_t row)
    {
        const std::size_t count = std::min(rowsPerPiece, rows - row);
        const std::size_t bytes = count * layout.recordLength;
        piece.resize(bytes);
        // Marked empty first, so that a failed read leaves no piece that seems whole.
        pieceRows = 0;
        const std::size_t read
            = handle.readAt(layout.headerLength + std::uint64_t {row} * layout.recordLength, piece.data(), bytes);
        if (read < bytes)
            throw Error("La tabla " + label + " no se pudo leer entera: el archivo se ha acortado mientras se leía.");
        pieceFirst = row;
        pieceRows = count;
    }

    std::string_view rowBytes(std::size_t row)
    {
        if (row < pieceFirst || row >= pieceFirst + pieceRows)
            load(row);
        return std::string_view(piece).substr((row - pieceFirst) * layout.recordLength, layout.recordLength);
    }

    std::size_t liveFrom(std::size_t row)
    {
        while (row < rows && rowBytes(row)[0] == deletedFlag)
            ++row;
        return row;
    }

    // Reached only through live(), which has seen the table open.
    std::pair<Storage, std::string_view> value(Field field) const
    {
        if (current >= rows)
            throw Error("La tabla " + label + " está al final: no hay fila actual que leer.");
        // Only after a failed read can the current row be missing from the piece.
        if (current < pieceFirst || current >= pieceFirst + pieceRows)
            throw Error("La tabla " + label + " no se pudo leer: falta su fila actual.");
        const FieldLayout& at = layout.fields[field.index_];
        const std::string_view row
            = std::string_view(piece).substr((current - pieceFirst) * layout.recordLength, layout.recordLength);
        return {storages[field.index_], row.substr(at.offset, static_cast<std::size_t>(at.def.width))};
    }
};

SequentialTable SequentialTable::open(const fs::path& dbfFile)
{
    const std::string label = tableLabel(dbfFile);
    std::error_code error;
    if (!fs::exists(dbfFile, error))
        throw Error("No existe la tabla " + label + ".");
    std::optional<platform::ExclusiveFile> handle;
    try {
        handle.emplace(dbfFile, platform::ExclusiveFile::Mode::ReadOnly);
    } catch (const platform::FileInUse&) {
        throw platform::FileInUse("La tabla " + label + " está abierta por otro programa.");
    }
    const std::uint64_t size = handle->size();
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, headBytes)), '\0');
    head.resize(handle->readAt(0, head.data(), head.size()));

    auto impl = std::make_unique<Impl>(dbfFile, std::move(*handle));
    impl->layout = readLayout(head, size, label);
    for (const FieldLayout& field : impl->layout.fields) {
        impl->defs.push_back(field.def);
        impl->storages.push_back(storageOf(field.def.type, impl->layout.flavour));
    }
    impl->rows = impl->layout.recordCount;
    impl->rowsPerPiece = std::max<std::size_t>(1, pieceBytes / impl->layout.recordLength);
    // On the first row, as Table::open leaves a table.
    impl->current = impl->liveFrom(0);
    return SequentialTable(std::move(impl));
}

SequentialTable::SequentialTable(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

SequentialTable::SequentialTable(SequentialTable&&) noexcept = default;
SequentialTable& SequentialTable::operator=(SequentialTable&&) noexcept = default;
SequentialTable::~SequentialTable() = default;

void SequentialTable::close()
{
    if (impl_)
        impl_->handle.close();
}

const std::string& SequentialTable::name() const
{
    static const std::string none;
    return impl_ ? impl_->name : none;
}

const std::vector<FieldDef>& SequentialTable::fields() const
{
    static const std::vector<FieldDef> none;
    return impl_ ? impl_->defs : none;
}

bool SequentialTable::hasField(std::string_view name) const
{
    return std::any_of(fields().begin(), fields().end(),
                       [name](const FieldDef& def) { return sameName(def.name, name); });
}

SequentialTable::Field SequentialTable::field(std::string_view name) const
{
    const Impl& impl = live();
    for (std::size_t i = 0; i < impl.defs.size(); ++i)
        if (sameName(impl.defs[i].name, name))
            return Field(i);
    throw Error("La tabla " + impl.label + " no tiene el campo " + text::toUtf8(name) + ".");
}

void SequentialTable::first()
{
    Impl& impl = live();
    impl.current = impl.liveFrom(0);
}

void SequentialTable::next()
{
    Impl& impl = live();
    if (impl.current < impl.rows)
        impl.current = impl.liveFrom(impl.current + 1);
}

bool SequentialTable::eof() const
{
    const Impl& impl = live();
    return impl.current >= impl.rows;
}

std::string SequentialTable::text(Field field) const
{
    const auto [storage, raw] = live().value(field);
    return textValue(storage, raw);
}

std::string_view SequentialTable::text(Field field, std::string& scratch) const
{
    const auto [storage, raw] = live().value(field);
    if (storage == Storage::Character)
        return trimmedText(raw);
    scratch = textValue(storage, raw);
    return scratch;
}

std::int64_t SequentialTable::integer(Field field) const
{
    const auto [storage, raw] = live().value(field);
    return integerValue(storage, raw);
}

double SequentialTable::number(Field field) const
{
    const auto [storage, raw] = live().value(field);
    return numberValue(storage, raw);
}

const SequentialTable::Impl& SequentialTable::live() const
{
    if (!impl_)
        throw Error("La tabla no está abierta.");
    impl_->checkOpen();
    return *impl_;
}

SequentialTable::Impl& SequentialTable::live()
{
    if (!impl_)
        throw Error("La tabla no está abierta.");
    impl_->checkOpen();
    return *impl_;
}

} // namespace quelvane::dbase

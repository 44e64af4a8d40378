/*
 * Opens a dBase table read-only under an exclusive hold and walks its live rows forward, holding
 * one piece of consecutive records in memory at a time. open() reads the header bytes, builds Impl
 * from them (layout, schema, and text encoding from the layout and any code page file beside the
 * table), and places the walk on the first live row. Every public reader passes through live(),
 * which refuses a table that was never opened or has been closed. Impl::moveTo skips deleted rows
 * and loads a new piece whenever a row falls outside the one held. Values are decoded by the
 * shared field codec, and text from a table that converts is turned into Windows-1252 in place.
 */
#include "common/dbase/SequentialTable.h"

#include "common/Error.h"
#include "common/dbase/CodePage.h"
#include "common/dbase/DbfHeader.h"
#include "common/dbase/FieldCodec.h"
#include "common/dbase/IntegerOrder.h"
#include "common/dbase/RecordFile.h"
#include "common/dbase/Schema.h"
#include "common/dbase/TableFiles.h"
#include "common/platform/ExclusiveFile.h"
#include "common/text/Text.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

namespace quelvane::dbase {

namespace fs = std::filesystem;

namespace {

// Pieces of a quarter of a megabyte: few reads, and the same few pages of memory reused.
constexpr std::size_t pieceBytes = 256 * 1024;

} // namespace

// Only moveTo sets `current` and `currentBytes` together. load() clears the pointer, so a failed
// read never leaves it pointing into a resized piece.
struct SequentialTable::Impl {
    // `head` is the file's first bytes, enough for its header, and `size` the file's size.
    Impl(const fs::path& dbfFile, platform::ExclusiveFile&& opened, std::string_view head, std::uint64_t size)
        : name(tableName(dbfFile))
        , label(tableLabel(dbfFile))
        , schema(readLayout(head, size, label))
        , handle(std::move(opened))
    {
        // The encoding is set in the body because textEncoding needs the schema's layout, which
        // the initialiser list builds first.
        std::string codePageFileName;
        const std::optional<std::string> codePageFile = readCodePageFile(dbfFile, &codePageFileName);
        encoding = textEncoding(schema.layout(), codePageFile, codePageFileName);
    }

    std::string name;
    std::string label;
    Schema schema;
    platform::ExclusiveFile handle;
    bool open = true; // the handle is: asked on every row, so kept at hand
    TextEncoding encoding;
    std::size_t rows = 0; // stored rows, deleted ones included
    // open() sets this from pieceBytes and the record length, and never below 1.
    std::size_t rowsPerPiece = 1;
    // The piece in memory: rows pieceFirst to pieceFirst + pieceRows - 1.
    std::string piece;
    std::size_t pieceFirst = 0;
    std::size_t pieceRows = 0;
    std::size_t current = 0; // == rows at the end of the table
    const char* currentBytes = nullptr; // the current row in the piece; none at the end or after a failed read

    const TableLayout& layout() const { return schema.layout(); }

    void checkOpen() const
    {
        if (!handle.isOpen())
            throw Error("La tabla " + label + " está cerrada.");
    }

    // Once a piece: kept out of the walk, which is a few instructions a row without it.
    [[gnu::noinline]] void load(std::size_t row)
    {
        // Callers pass row < rows, as moveTo's loop ensures. For example, with rows 10,
        // rowsPerPiece 4 and row 8, count is 2: the last piece is shorter.
        const std::size_t count = std::min(rowsPerPiece, rows - row);
        const std::size_t bytes = count * layout().recordLength;
        // Resizing may move the buffer, so the old row pointer would dangle. moveTo sets it again
        // once the piece is whole.
        currentBytes = nullptr;
        piece.resize(bytes);
        // Marked empty first, so that a failed read leaves no piece that seems whole.
        pieceRows = 0;
        const std::size_t read
            = handle.readAt(layout().headerLength + std::uint64_t {row} * layout().recordLength, piece.data(), bytes);
        if (read < bytes)
            throw Error("La tabla " + label + " no se pudo leer entera: el archivo se ha acortado mientras se leía.");
        pieceFirst = row;
        pieceRows = count;
    }

    // The deletion flag of a row, its piece read first where needed.
    char flagOf(std::size_t row)
    {
        // A row inside the held piece reuses it. Only a row past it triggers the one read per
        // piece.
        if (row < pieceFirst || row >= pieceFirst + pieceRows)
            load(row);
        // The deletion flag is the first byte of each record.
        return piece[(row - pieceFirst) * layout().recordLength];
    }

    // The first live row from `row` on becomes the current one.
    void moveTo(std::size_t row)
    {
        // For example, with rows 5 and rows 1 and 2 deleted, moveTo(1) makes row 3 current. If
        // every later row is deleted, current becomes rows, which is the end.
        while (row < rows && flagOf(row) == RecordFile::deletedFlag)
            ++row;
        current = row;
        currentBytes = row < rows ? piece.data() + (row - pieceFirst) * layout().recordLength : nullptr;
    }

    // Reached only through live(), which has seen the table open.
    std::string_view currentRow() const
    {
        if (currentBytes != nullptr)
            return std::string_view(currentBytes, layout().recordLength);
        // The end is checked before the piece, so a walk that has finished reports the end and not
        // a failed read.
        if (current >= rows)
            throw Error("La tabla " + label + " está al final: no hay fila actual que leer.");
        // Only after a failed read can the current row be missing from the piece.
        if (current < pieceFirst || current >= pieceFirst + pieceRows)
            throw Error("La tabla " + label + " no se pudo leer: falta su fila actual.");
        return std::string_view(piece.data() + (current - pieceFirst) * layout().recordLength, layout().recordLength);
    }

    // Storage is looked up on every call because settleStorage can change it after open.
    std::pair<Storage, std::string_view> value(Field field, std::string_view row) const
    {
        return {schema.column(field.index_).storage, field.in(row)};
    }
    std::pair<Storage, std::string_view> value(Field field) const { return value(field, currentRow()); }

    // The text in Windows-1252, converted in place. Reached only for a table that converts.
    void convert(std::string& text, Field field) const
    {
        if (encoding.utf8) {
            // UTF-8 is converted as a whole string. Text that is not strict UTF-8 or has no 1252
            // form fails, naming the field and the one-based row.
            std::optional<std::string> converted = text::strictUtf8ToCp1252(text);
            if (!converted)
                throw Error("La tabla " + label + " dice estar escrita en UTF-8 (" + encoding.declaredBy
                            + "), pero el campo " + schema.name(field.index_) + " de la fila "
                            + std::to_string(current + 1)
                            + " no es texto UTF-8 válido. Guarde la tabla de nuevo con el programa que la escribió.");
            text = std::move(*converted);
            return;
        }
        for (char& c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80)
                continue;
            // Single-byte pages map each byte above 0x7F through a 128-entry table indexed by byte
            // − 0x80. A zero entry means that byte has no conversion.
            const unsigned char converted = (*encoding.highBytes)[byte - 0x80];
            if (converted == 0)
                throw Error("La tabla " + label + " está escrita en la página de códigos " + encoding.shownName + " ("
                            + encoding.declaredBy + "), que este programa no sabe leer: el campo "
                            + schema.name(field.index_) + " de la fila " + std::to_string(current + 1)
                            + " tiene una letra que no es ASCII. Guarde la tabla en la "
                            + "página de códigos de Windows (1252), en UTF-8 o en la 850 o la 437 de MS-DOS.");
            c = static_cast<char>(converted);
        }
    }
};

namespace {

// Only Character and Other storage hold text. Values of other storages come out of textValue
// unconverted.
bool holdsText(Storage storage)
{
    return storage == Storage::Character || storage == Storage::Other;
}

} // namespace

SequentialTable SequentialTable::open(const fs::path& dbfFile)
{
    platform::ExclusiveFile handle = holdTable(dbfFile, platform::ExclusiveFile::Mode::ReadOnly);
    const std::uint64_t size = handle.size();
    // At most headBytes are read, and a smaller file is read whole. The resize keeps only what was
    // actually read, so readLayout sees a truncated file as short.
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, headBytes)), '\0');
    head.resize(handle.readAt(0, head.data(), head.size()));

    auto impl = std::make_unique<Impl>(dbfFile, std::move(handle), head, size);
    impl->rows = impl->layout().recordCount;
    // For example, a 100-byte record gives 2621 rows per piece, while a record longer than 256 KiB
    // still gets one row per piece.
    impl->rowsPerPiece = std::max<std::size_t>(1, pieceBytes / impl->layout().recordLength);
    // On the first row, as Table::open leaves a table.
    impl->moveTo(0);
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
    if (impl_) {
        // Impl is kept so name() and fields() still answer after closing. Clearing `open` sends
        // live() to checkOpen, which throws.
        impl_->open = false;
        impl_->handle.close();
    }
}

const std::string& SequentialTable::name() const
{
    // A moved-from table has no Impl and answers with this empty name.
    static const std::string none;
    return impl_ ? impl_->name : none;
}

const std::vector<FieldDef>& SequentialTable::fields() const
{
    static const std::vector<FieldDef> none;
    return impl_ ? impl_->schema.defs() : none;
}

bool SequentialTable::hasField(std::string_view name) const
{
    return impl_ && impl_->schema.find(name);
}

SequentialTable::Field SequentialTable::field(std::string_view name) const
{
    const Impl& impl = live();
    // indexOf throws, naming the field and the table, when no field matches.
    const std::size_t field = impl.schema.indexOf(name, impl.label);
    const Schema::Column& column = impl.schema.column(field);
    // The Field carries offset and width, so Field::in reads a row without a schema lookup.
    return Field(field, column.offset, column.width);
}

void SequentialTable::first()
{
    live().moveTo(0);
}

void SequentialTable::next()
{
    Impl& impl = live();
    // At the end, next() stays at the end rather than moving past it.
    if (impl.current < impl.rows)
        impl.moveTo(impl.current + 1);
}

bool SequentialTable::eof() const
{
    const Impl& impl = live();
    return impl.current >= impl.rows;
}

Storage SequentialTable::storage(Field field) const
{
    const Impl& impl = live();
    // A Field whose index is beyond this schema came from another table.
    if (field.index_ >= impl.schema.size())
        throw Error("La tabla " + impl.label + " no tiene ese campo: se buscó en otra tabla.");
    return impl.schema.column(field.index_).storage;
}

int SequentialTable::codePage() const
{
    return live().encoding.codePage;
}

bool SequentialTable::integerOrderOpen(Field field) const
{
    const Impl& impl = live();
    // All three conditions must hold. A field already settled to another storage is no longer
    // open.
    return impl.layout().flavour == Flavour::Level3 && impl.schema.defs()[field.index_].type == FieldType::Integer
        && impl.schema.column(field.index_).storage == Storage::LittleInteger;
}

bool SequentialTable::settleIntegerOrder(std::span<const Field> fields)
{
    Impl& impl = live();
    IntegerOrderVote vote;
    // Every stored row is walked once, voting on the bytes of each given field. Pieces load as
    // they do for any walk.
    for (impl.moveTo(0); impl.current < impl.rows; impl.moveTo(impl.current + 1)) {
        const std::string_view row = impl.currentRow();
        for (const Field& field : fields)
            vote.count(field.in(row));
    }
    impl.moveTo(0);
    const std::optional<Storage> decided = vote.decided();
    // When the vote is undecided, no storage changes, and the table is already back on its first
    // row.
    if (!decided)
        return false;
    for (const Field& field : fields)
        impl.schema.settleStorage(field.index_, *decided);
    return true;
}

std::size_t SequentialTable::position() const
{
    return live().current;
}

void SequentialTable::moveTo(std::size_t position)
{
    Impl& impl = live();
    // The clamp makes a position past the last row land at the end instead of reading beyond the
    // file.
    impl.moveTo(std::min(position, impl.rows));
}

std::string SequentialTable::text(Field field) const
{
    const Impl& impl = live();
    const auto [storage, raw] = impl.value(field);
    std::string text = textValue(storage, raw);
    if (impl.encoding.converts() && holdsText(storage))
        impl.convert(text, field);
    return text;
}

std::string_view SequentialTable::text(Field field, std::string& scratch) const
{
    return text(field, live().currentRow(), scratch);
}

std::string_view SequentialTable::text(Field field, std::string_view row, std::string& scratch) const
{
    const Impl& impl = live();
    const auto [storage, raw] = impl.value(field, row);
    // A table in 1252, the common case, gives the row's own bytes without a copy.
    if (storage == Storage::Character && !impl.encoding.converts())
        return trimmedText(raw);
    if (storage == Storage::Character)
        scratch.assign(trimmedText(raw));
    else
        scratch = textValue(storage, raw);
    if (impl.encoding.converts() && holdsText(storage))
        impl.convert(scratch, field);
    return scratch;
}

std::int64_t SequentialTable::integer(Field field) const
{
    return integer(field, live().currentRow());
}

std::int64_t SequentialTable::integer(Field field, std::string_view row) const
{
    const auto [storage, raw] = live().value(field, row);
    return integerValue(storage, raw);
}

double SequentialTable::number(Field field) const
{
    return number(field, live().currentRow());
}

double SequentialTable::number(Field field, std::string_view row) const
{
    const auto [storage, raw] = live().value(field, row);
    return numberValue(storage, raw);
}

std::string_view SequentialTable::row() const
{
    return live().currentRow();
}

const SequentialTable::Impl& SequentialTable::live() const
{
    // The per-row path tests only the `open` flag kept in Impl, not the handle.
    if (impl_ != nullptr && impl_->open) [[likely]]
        return *impl_;
    if (!impl_)
        throw Error("La tabla no está abierta.");
    // Reached with `open` false; checkOpen reports the closed table by its label.
    impl_->checkOpen();
    return *impl_;
}

SequentialTable::Impl& SequentialTable::live()
{
    // The non-const form shares the const form's checks and then drops const.
    return const_cast<Impl&>(std::as_const(*this).live());
}

} // namespace quelvane::dbase

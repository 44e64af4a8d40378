#include "common/dbase/Table.h"

#include "common/Error.h"
#include "common/dbase/DbfHeader.h"
#include "common/dbase/FieldCodec.h"
#include "common/dbase/LocateIndex.h"
#include "common/dbase/Mdx.h"
#include "common/dbase/RecordFile.h"
#include "common/dbase/Schema.h"
#include "common/dbase/SchemaRules.h"
#include "common/platform/ExclusiveFile.h"
#include "common/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace quelvane::dbase {

namespace fs = std::filesystem;

namespace {

constexpr char liveFlag = ' ';
constexpr char blanks[33] = "                                ";

// Up to 32 bytes copied with moves of a fixed size, which overlap where `size` is shorter.
void putShort(char* out, const char* from, std::size_t size)
{
    if (size >= 16) {
        std::memcpy(out, from, 16);
        std::memcpy(out + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
        std::memcpy(out, from, 8);
        std::memcpy(out + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(out, from, 4);
        std::memcpy(out + size - 4, from + size - 4, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            out[i] = from[i];
    }
}

} // namespace

struct Table::Impl {
    enum class State { Browse, Edit, Insert };
    using Column = Schema::Column;

    Impl(const fs::path& dbfFile, const platform::ShownFolder& shownIn, platform::ExclusiveFile&& handle,
         std::string bytes, RecordFile::Origin origin)
        : file(dbfFile)
        , shownIn(shownIn)
        , name(tableName(dbfFile))
        , label(tableLabel(dbfFile, shownIn))
        , schema(readLayout(bytes, label))
        , records(std::move(handle), std::move(bytes), schema.layout(), label, origin)
        , locateIndexes(schema.size())
    {
        for (std::size_t row = 0; row < records.rows(); ++row)
            if (records.isLive(row))
                ++liveRows;
        current = liveFrom(0);
    }

    fs::path file;
    platform::ShownFolder shownIn;
    std::string name;
    std::string label;
    Schema schema;
    RecordFile records;
    // For each field, the rows that locate finds by its text: made at the field's first locate,
    // and kept right by every post from then on.
    std::vector<std::unique_ptr<LocateIndex>> locateIndexes;
    std::size_t liveRows = 0;
    std::size_t current = 0; // == records.rows() at the end of the table
    State state = State::Browse;
    std::string buffer; // the row being edited or appended
    bool bufferPosted = false; // `buffer` holds the row just posted, not yet left by a move
    bool anyLocateIndex = false; // whether post() has an index of locateIndexes to keep right
    std::string blankRow; // what append() starts a row from; made at the first append
    std::string readOnlyReason; // empty when the table can be changed
    platform::Flush flush = platform::Flush::Now; // of what closing writes
    std::optional<KeptIndex> index; // the production index that closing rewrites

    std::size_t liveFrom(std::size_t row) const
    {
        while (row < records.rows() && !records.isLive(row))
            ++row;
        return row;
    }

    void checkOpen() const
    {
        if (!records.isOpen())
            throw Error("La tabla " + label + " está cerrada.");
    }

    std::size_t fieldOf(Table::Field handle) const
    {
        if (handle.index_ >= schema.size())
            throw Error("La tabla " + label + " no tiene ese campo: se buscó en otra tabla.");
        return handle.index_;
    }

    // The current row's bytes: the edit buffer while a row is being edited or appended. Like
    // value() and target(), reached only through live(), which has seen the table open.
    std::string_view row() const
    {
        if (state != State::Browse)
            return buffer;
        if (current >= records.rows())
            throw Error("La tabla " + label + " está al final: no hay fila actual que leer.");
        return records.row(current);
    }

    // One field of the current row.
    std::pair<Storage, std::string_view> value(Table::Field handle) const
    {
        const std::string_view bytes = row();
        const Column& column = schema.column(fieldOf(handle));
        return {column.storage, column.in(bytes)};
    }

    void checkWritable() const
    {
        if (!readOnlyReason.empty())
            throw Error(readOnlyReason);
    }

    // The field of the row being edited or appended, and where its bytes lie, ready to be overwritten.
    std::pair<std::size_t, char*> target(Table::Field handle)
    {
        const std::size_t field = fieldOf(handle);
        if (state == State::Browse)
            throw Error("La tabla " + label + " no está en edición: el campo " + schema.name(field)
                        + " solo se puede cambiar tras añadir o editar una fila.");
        return {field, buffer.data() + schema.column(field).offset};
    }

    // The setters' work on a field of the row being edited or appended, `bytes` being where it
    // lies in the row. A value of another kind than the field's goes through the setter of that
    // kind, as the platform converts it.
    void putText(std::size_t field, char* bytes, std::string_view cp1252)
    {
        const Column& column = schema.column(field);
        const std::size_t width = column.width;
        switch (column.type) {
        case FieldType::Character: {
            const std::size_t size = std::min(cp1252.size(), width);
            if (width <= sizeof(blanks) - 1) {
                // The field's width in blanks, then the text over them: moves of a fixed size,
                // without a call, for the narrow fields that most rows are made of.
                putShort(bytes, blanks, width);
                putShort(bytes, cp1252.data(), size);
                break;
            }
            std::memcpy(bytes, cp1252.data(), size);
            std::memset(bytes + size, ' ', width - size);
            break;
        }
        case FieldType::Logical:
            if (cp1252.empty())
                bytes[0] = ' ';
            else
                putLogical(field, bytes, cp1252[0] == 'T' || cp1252[0] == 't' || cp1252[0] == 'Y' || cp1252[0] == 'y');
            break;
        case FieldType::Integer:
            if (cp1252.empty())
                writeBlank(column.storage, bytes, width);
            else
                putInteger(field, bytes, text::parseInteger(cp1252));
            break;
        case FieldType::Double: {
            std::string normal;
            if (cp1252.empty())
                writeBlank(column.storage, bytes, width);
            else if (normalisedDecimal(text::trimControls(cp1252), normal)) {
                double value = 0;
                std::from_chars(normal.data(), normal.data() + normal.size(), value);
                putDouble(field, bytes, value);
            } else
                putDouble(field, bytes, text::parseDecimalComma(cp1252));
            break;
        }
        default:
            refuse(field, "texto");
        }
    }

    void putLogical(std::size_t field, char* bytes, bool value)
    {
        switch (schema.column(field).type) {
        case FieldType::Logical:
            bytes[0] = value ? 'T' : 'F';
            break;
        case FieldType::Character:
            putText(field, bytes, value ? "T" : "F");
            break;
        default:
            refuse(field, "un valor lógico");
        }
    }

    void putInteger(std::size_t field, char* bytes, std::int32_t value)
    {
        switch (schema.column(field).type) {
        case FieldType::Integer:
            // Its bytes would be those of a blank: the type's range stops at -2147483647.
            if (value == std::numeric_limits<std::int32_t>::min())
                refuse(field, "el valor -2147483648");
            encodeSortableInteger(value, bytes);
            break;
        case FieldType::Double:
            encodeSortableDouble(value, bytes);
            break;
        case FieldType::Character:
            putText(field, bytes, text::integerText(value));
            break;
        default:
            refuse(field, "un número entero");
        }
    }

    void putDouble(std::size_t field, char* bytes, double value)
    {
        if (!std::isfinite(value))
            refuse(field, "un valor que no es un número finito");
        switch (schema.column(field).type) {
        case FieldType::Double:
            encodeSortableDouble(value, bytes);
            break;
        case FieldType::Integer: {
            const double rounded = std::round(value);
            if (rounded < -2147483647.0 || rounded > 2147483647.0)
                refuse(field, "el valor " + text::numberText(value) + ", fuera del intervalo de un entero");
            encodeSortableInteger(static_cast<std::int32_t>(rounded), bytes);
            break;
        }
        case FieldType::Character:
            putText(field, bytes, text::numberText(value));
            break;
        default:
            refuse(field, "un número");
        }
    }

    [[noreturn]] void refuse(std::size_t field, const std::string& what) const
    {
        throw Error("El campo " + schema.name(field) + " de la tabla " + label + " no admite " + what + ".");
    }

    // Leaving the edit state by moving, as the platform does, stores the pending row.
    void settle()
    {
        checkOpen();
        if (state != State::Browse)
            post();
        bufferPosted = false;
    }

    void post()
    {
        checkOpen();
        if (state == State::Browse)
            throw Error("La tabla " + label + " no tiene ninguna fila en edición que guardar.");
        if (state == State::Insert) {
            const std::size_t row = records.rows();
            records.append(buffer);
            ++liveRows;
            if (anyLocateIndex)
                for (std::size_t i = 0; i < schema.size(); ++i)
                    if (locateIndexes[i])
                        locateIndexes[i]->appended(textOf(i, buffer), static_cast<std::uint32_t>(row));
            current = row;
        } else if (records.row(current) != buffer) {
            const std::string_view old = records.row(current);
            for (std::size_t i = 0; i < schema.size(); ++i) {
                if (!locateIndexes[i])
                    continue;
                std::string oldText = textOf(i, old);
                std::string newText = textOf(i, buffer);
                if (oldText != newText)
                    locateIndexes[i]->changed(oldText, std::move(newText), static_cast<std::uint32_t>(current),
                                              static_cast<std::uint32_t>(records.rows()),
                                              [this, i](std::uint32_t row, std::string_view text) {
                                                  return records.isLive(row) && textOf(i, records.row(row)) == text;
                                              });
            }
            records.overwrite(current, buffer);
        }
        state = State::Browse;
        bufferPosted = true;
        // Only now, with the row wholly the table's, may a write fail: the post has happened.
        records.writeAheadIfDue();
    }

    std::string textOf(std::size_t field, std::string_view rowBytes) const
    {
        const Column& column = schema.column(field);
        return textValue(column.storage, column.in(rowBytes));
    }

    LocateIndex& locateIndex(std::size_t field)
    {
        if (!locateIndexes[field]) {
            auto built = std::make_unique<LocateIndex>();
            for (std::size_t row = 0; row < records.rows(); ++row)
                if (records.isLive(row))
                    built->appended(textOf(field, records.row(row)), static_cast<std::uint32_t>(row));
            locateIndexes[field] = std::move(built);
            anyLocateIndex = true;
        }
        return *locateIndexes[field];
    }

    void close()
    {
        if (!records.isOpen())
            return;
        // A row appended or edited but never posted is dropped, as closing without post does.
        state = State::Browse;
        buffer.clear();
        bufferPosted = false;
        try {
            if (records.changed()) {
                // The index is made from every row.
                if (index)
                    records.gather();
                const Date date = today();
                records.commit(date, flush);
                if (index) {
                    const fs::path mdx = indexFile(file);
                    platform::atomicWriteFile(mdx, indexBytes(date), flush, shownIn.shown(mdx));
                }
            }
        } catch (...) {
            records.close();
            throw;
        }
        records.close();
    }

    std::string indexBytes(Date date) const
    {
        std::vector<MdxEntry> entries;
        entries.reserve(liveRows);
        const Column& column = schema.column(index->field);
        for (std::size_t row = 0; row < records.rows(); ++row)
            if (records.isLive(row))
                entries.push_back(MdxEntry {numberValue(column.storage, column.in(records.row(row))),
                                            static_cast<std::uint32_t>(row + 1)});
        return buildNumericMdx(name, index->tag, schema.name(index->field), std::move(entries), date);
    }
};

Table Table::open(const fs::path& dbfFile, platform::Flush flush, const platform::ShownFolder& shownIn)
{
    platform::ExclusiveFile handle = holdTable(dbfFile, platform::ExclusiveFile::Mode::ReadWrite, shownIn);
    std::string bytes = handle.readAll();
    auto impl
        = std::make_unique<Impl>(dbfFile, shownIn, std::move(handle), std::move(bytes), RecordFile::Origin::Opened);
    Writability writable = writability(impl->schema.layout(), dbfFile, shownIn);
    impl->readOnlyReason = std::move(writable.readOnlyReason);
    impl->index = std::move(writable.index);
    impl->flush = flush;
    return Table(std::move(impl));
}

Table Table::openForReading(const fs::path& dbfFile)
{
    platform::ExclusiveFile handle = holdTable(dbfFile, platform::ExclusiveFile::Mode::ReadOnly);
    std::string bytes = handle.readAll();
    auto impl = std::make_unique<Impl>(dbfFile, platform::ShownFolder(), std::move(handle), std::move(bytes),
                                       RecordFile::Origin::Opened);
    impl->readOnlyReason = "La tabla " + tableLabel(dbfFile) + " se abrió solo para leerla.";
    return Table(std::move(impl));
}

Table Table::create(const fs::path& dbfFile, const std::vector<FieldDef>& fields, const std::optional<IndexDef>& index,
                    platform::Flush flush, const platform::ShownFolder& shownIn)
{
    const std::vector<FieldDef> stored = checkedFields(dbfFile, fields, shownIn);
    const int indexedField = index ? checkedIndexField(dbfFile, stored, *index, shownIn) : -1;
    std::string bytes = level7Header(stored, indexedField, 0, today());
    bytes.push_back(RecordFile::endOfFile);
    platform::ExclusiveFile handle(dbfFile, platform::ExclusiveFile::Mode::CreateNew, shownIn.shown(dbfFile));
    auto impl
        = std::make_unique<Impl>(dbfFile, shownIn, std::move(handle), std::move(bytes), RecordFile::Origin::Created);
    // A level 7 table of the kinds checkedFields admits, with the index as asked: whatever index
    // file lies beside it is replaced on closing.
    if (index)
        impl->index = KeptIndex {static_cast<std::size_t>(indexedField), upperCase(index->tag)};
    impl->flush = flush;
    return Table(std::move(impl));
}

Table::Table(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

Table::Table(Table&&) noexcept = default;

Table& Table::operator=(Table&& other) noexcept
{
    if (this != &other) {
        if (impl_) {
            try {
                impl_->close();
            } catch (...) {
                // As in the destructor: only close() reports.
            }
        }
        impl_ = std::move(other.impl_);
    }
    return *this;
}

Table::~Table()
{
    if (!impl_)
        return;
    try {
        impl_->close();
    } catch (...) {
        // A destructor must not throw; close() is the place that reports.
    }
}

void Table::close()
{
    if (impl_)
        impl_->close();
}

bool Table::isOpen() const
{
    return impl_ && impl_->records.isOpen();
}

const std::string& Table::name() const
{
    static const std::string none;
    return impl_ ? impl_->name : none;
}

const std::vector<FieldDef>& Table::fields() const
{
    static const std::vector<FieldDef> none;
    return impl_ ? impl_->schema.defs() : none;
}

bool Table::hasField(std::string_view name) const
{
    return impl_ && impl_->schema.find(name);
}

Table::Field Table::field(std::string_view name) const
{
    const Impl& impl = live();
    return Field(impl.schema.indexOf(name, impl.label));
}

void Table::first()
{
    live().settle();
    impl_->records.gather();
    impl_->current = impl_->liveFrom(0);
}

void Table::next()
{
    live().settle();
    impl_->records.gather();
    if (impl_->current < impl_->records.rows())
        impl_->current = impl_->liveFrom(impl_->current + 1);
}

bool Table::eof() const
{
    const Impl& impl = live();
    return impl.state != Impl::State::Insert && impl.current >= impl.records.rows();
}

std::size_t Table::recordCount() const
{
    return live().liveRows;
}

std::string Table::text(Field field) const
{
    const auto [storage, bytes] = readable().value(field);
    return textValue(storage, bytes);
}

std::int64_t Table::integer(Field field) const
{
    const auto [storage, bytes] = readable().value(field);
    return integerValue(storage, bytes);
}

double Table::number(Field field) const
{
    const auto [storage, bytes] = readable().value(field);
    return numberValue(storage, bytes);
}

bool Table::logical(Field field) const
{
    const auto [storage, bytes] = readable().value(field);
    return logicalValue(storage, bytes);
}

bool Table::isBlank(Field field) const
{
    const auto [storage, bytes] = readable().value(field);
    return isBlankValue(storage, bytes);
}

std::string Table::text(std::string_view name) const
{
    return text(field(name));
}

std::int64_t Table::integer(std::string_view name) const
{
    return integer(field(name));
}

double Table::number(std::string_view name) const
{
    return number(field(name));
}

bool Table::logical(std::string_view name) const
{
    return logical(field(name));
}

bool Table::isBlank(std::string_view name) const
{
    return isBlank(field(name));
}

void Table::append()
{
    Impl& impl = live();
    impl.checkWritable();
    impl.settle();
    // A blank row is the same every time: made once, copied for each row appended.
    if (impl.blankRow.empty()) {
        impl.blankRow.assign(impl.records.recordLength(), liveFlag);
        for (std::size_t i = 0; i < impl.schema.size(); ++i) {
            const Schema::Column& column = impl.schema.column(i);
            writeBlank(column.storage, impl.blankRow.data() + column.offset, column.width);
        }
    }
    impl.buffer.assign(impl.blankRow);
    impl.state = Impl::State::Insert;
}

void Table::appendLikeLast()
{
    Impl& impl = live();
    // Posting a pending row makes it the last posted one; only a move in between forgets it.
    if (impl.state != Impl::State::Browse)
        impl.post();
    if (!impl.bufferPosted) {
        append();
        return;
    }
    impl.checkWritable();
    impl.bufferPosted = false;
    impl.state = Impl::State::Insert;
}

void Table::reserve(std::size_t rows)
{
    live().records.reserve(rows);
}

void Table::edit()
{
    Impl& impl = live();
    impl.checkWritable();
    if (impl.state != Impl::State::Browse)
        return;
    impl.records.gather();
    if (impl.current >= impl.records.rows())
        throw Error("La tabla " + impl.label + " está al final: no hay fila actual que editar.");
    impl.buffer.assign(impl.records.row(impl.current));
    impl.bufferPosted = false;
    impl.state = Impl::State::Edit;
}

void Table::setText(Field field, std::string_view cp1252)
{
    Impl& impl = live();
    const auto [target, bytes] = impl.target(field);
    impl.putText(target, bytes, cp1252);
}

void Table::setLogical(Field field, bool value)
{
    Impl& impl = live();
    const auto [target, bytes] = impl.target(field);
    impl.putLogical(target, bytes, value);
}

void Table::setInteger(Field field, std::int32_t value)
{
    Impl& impl = live();
    const auto [target, bytes] = impl.target(field);
    impl.putInteger(target, bytes, value);
}

void Table::setDouble(Field field, double value)
{
    Impl& impl = live();
    const auto [target, bytes] = impl.target(field);
    impl.putDouble(target, bytes, value);
}

void Table::setText(std::string_view name, std::string_view cp1252)
{
    setText(field(name), cp1252);
}

void Table::setLogical(std::string_view name, bool value)
{
    setLogical(field(name), value);
}

void Table::setInteger(std::string_view name, std::int32_t value)
{
    setInteger(field(name), value);
}

void Table::setDouble(std::string_view name, double value)
{
    setDouble(field(name), value);
}

void Table::post()
{
    live().post();
}

bool Table::locate(Field field, std::string_view value)
{
    Impl& impl = live();
    impl.settle();
    impl.records.gather();
    const std::optional<std::uint32_t> row = impl.locateIndex(impl.fieldOf(field)).first(value);
    if (!row)
        return false;
    impl.current = *row;
    return true;
}

bool Table::locate(std::string_view name, std::string_view value)
{
    return locate(field(name), value);
}

Table::Impl& Table::live()
{
    if (!impl_)
        throw Error("La tabla no está abierta.");
    impl_->checkOpen();
    return *impl_;
}

const Table::Impl& Table::live() const
{
    if (!impl_)
        throw Error("La tabla no está abierta.");
    impl_->checkOpen();
    return *impl_;
}

Table::Impl& Table::readable() const
{
    // Reading leaves the table as it is; where its rows lie is the record file's business, so a
    // const reader may gather them.
    live();
    impl_->records.gather();
    return *impl_;
}

} // namespace quelvane::dbase

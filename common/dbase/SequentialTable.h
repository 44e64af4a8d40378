#pragma once

#include "common/dbase/Field.h"
#include "common/dbase/FieldCodec.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A table walked from its first row to its last and read a piece at a time as it is walked, so
// that a walk over a table of any size holds one piece of it in memory: SOLUC, which delivery
// walks twice and which a large timetable makes a million rows long. It is held for exclusive use
// as Table::open holds a table, only read, and its fields read as Table reads them. Text is
// Windows-1252 bytes: a table whose language driver (or, where it names none, whose code page
// file) says 437, 850, ISO 8859-1 or UTF-8 has its text converted as it is read, and one in a
// code page with no conversion here is refused where a text of it holds a byte above 0x7F.
namespace quelvane::dbase {

class SequentialTable {
public:
    // A field, found once by name, to be read on every row.
    class Field {
    public:
        Field() = default;

        // The field's bytes within a row that row() gave.
        std::string_view in(std::string_view row) const { return std::string_view(row.data() + offset_, width_); }

    private:
        friend class SequentialTable;
        Field(std::size_t index, std::size_t offset, std::size_t width)
            : index_(index)
            , offset_(offset)
            , width_(width)
        {
        }
        std::size_t index_ = 0;
        std::size_t offset_ = 0;
        std::size_t width_ = 0;
    };

    // Throws quelvane::Error when the file is missing or contradicts itself, and
    // platform::FileInUse when another holds it, with Table::open's messages.
    static SequentialTable open(const std::filesystem::path& dbfFile);

    SequentialTable(SequentialTable&&) noexcept;
    SequentialTable& operator=(SequentialTable&&) noexcept;
    ~SequentialTable();
    // Releases the file.
    void close();

    const std::string& name() const; // "SOLUC"
    const std::vector<FieldDef>& fields() const;
    bool hasField(std::string_view name) const;
    // Matched ignoring letter case; throws, naming the field and the table, when there is none.
    Field field(std::string_view name) const;
    // How the field's bytes are stored, which decides what kind of value it can hold.
    Storage storage(Field field) const;
    // The code page that the table's language driver or code page file names (1252 where
    // neither names one; 0 for a name this engine does not know).
    int codePage() const;

    // Whether the field is an "I" of a level that does not say which byte order it is in.
    bool integerOrderOpen(Field field) const;
    // Decides that order for the given fields, together, from the values of every row: they are
    // day and slot numbers or the like, which read as small counts only the right way. False,
    // with nothing decided, when the values do not tell. Leaves the table on its first row.
    bool settleIntegerOrder(std::span<const Field> fields);

    // The live (not deleted) rows, in the order in which they were written.
    void first();
    void next();
    bool eof() const;
    // Where the current row lies among the stored rows, deleted ones counted (the count of them
    // at the end): for a walk that comes back to some rows later.
    std::size_t position() const;
    // Makes current the first live row at `position` or after it; at the end when none is.
    void moveTo(std::size_t position);

    // The current row's fields, read as Table::text, Table::integer and Table::number read them,
    // text in Windows-1252 whatever the table's code page. Throws when a text holds a letter of a
    // code page that cannot be converted, naming the field and the row.
    std::string text(Field field) const;
    // The same text, without a copy where the row holds it as it is (a character field) and made
    // in `scratch` otherwise: valid until the table moves or `scratch` changes.
    std::string_view text(Field field, std::string& scratch) const;
    std::int64_t integer(Field field) const;
    double number(Field field) const;

    // The current row as the file stores it, each field's bytes found with Field::in: for a
    // caller that remembers what it made of a value, since equal bytes read alike. Valid until
    // the table moves.
    std::string_view row() const;
    // The same readings of a row that row() gave, while the table still stands on it: for a
    // caller that holds the row rather than asks the table again. Messages name the current row.
    std::string_view text(Field field, std::string_view row, std::string& scratch) const;
    std::int64_t integer(Field field, std::string_view row) const;
    double number(Field field, std::string_view row) const;

private:
    struct Impl;
    explicit SequentialTable(std::unique_ptr<Impl> impl);
    const Impl& live() const;
    Impl& live();
    std::unique_ptr<Impl> impl_;
};

} // namespace quelvane::dbase

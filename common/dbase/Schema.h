#pragma once

#include "common/dbase/DbfHeader.h"
#include "common/dbase/Field.h"
#include "common/dbase/FieldCodec.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fields of an open table as its header lays them out: where each one lies in a row, how its
// bytes are stored, and which one a name means. Table and SequentialTable both see their fields
// through it, so that a name or a type letter means the same to both.
namespace quelvane::dbase {

// Names of tables, fields and index tags are ASCII, and letter case does not tell them apart.
bool sameName(std::string_view a, std::string_view b);
std::string upperCase(std::string_view name);

class Schema {
public:
    struct Column {
        FieldType type = FieldType::Character;
        Storage storage = Storage::Other;
        std::size_t offset = 0; // from the start of the row, deletion flag included
        std::size_t width = 0;

        // The field's bytes within a row.
        std::string_view in(std::string_view row) const { return std::string_view(row.data() + offset, width); }
    };

    explicit Schema(TableLayout layout);

    const TableLayout& layout() const { return layout_; }
    const std::vector<FieldDef>& defs() const { return defs_; }
    std::size_t size() const { return columns_.size(); }
    const Column& column(std::size_t field) const { return columns_[field]; }
    const std::string& name(std::size_t field) const { return defs_[field].name; }

    // The first field of that name, letter case aside; nothing when the table has none.
    std::optional<std::size_t> find(std::string_view name) const;
    // The same, or an error naming the field and the table (`label`).
    std::size_t indexOf(std::string_view name, std::string_view label) const;

    // Where the values have told how a field is stored that its letter left open.
    void settleStorage(std::size_t field, Storage storage) { columns_[field].storage = storage; }

private:
    TableLayout layout_;
    std::vector<FieldDef> defs_;
    std::vector<Column> columns_;
};

} // namespace quelvane::dbase

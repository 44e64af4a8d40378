/*
 * Builds the per-field column list from a table's header layout and finds fields by name with
 * ASCII letter case ignored.
 */
#include "common/dbase/Schema.h"

#include "common/Error.h"
#include "common/text/Text.h"

#include <algorithm>
#include <utility>

namespace quelvane::dbase {

namespace {

char upper(char c)
{
    // Only ASCII a–z change; every other byte, including any non-ASCII one, compares as it stands.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool sameName(std::string_view a, std::string_view b)
{
    // The four-iterator std::equal is false when the lengths differ, so "ID" never matches "IDX".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return upper(x) == upper(y); });
}

std::string upperCase(std::string_view name)
{
    std::string result(name);
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

Schema::Schema(TableLayout layout)
    : layout_(std::move(layout))
{
    defs_.reserve(layout_.fields.size());
    columns_.reserve(layout_.fields.size());
    for (const FieldLayout& field : layout_.fields) {
        defs_.push_back(field.def);
        // Each field's storage is decided here from its letter, the table's family and its width.
        // settleStorage may replace it later for a field whose letter left it open.
        columns_.push_back(Column {field.def.type, storageOf(field.def.type, layout_.flavour, field.def.width),
                                   field.offset, static_cast<std::size_t>(field.def.width)});
    }
}

std::optional<std::size_t> Schema::find(std::string_view name) const
{
    // The scan runs in header order, so if two fields share a name, the first one wins.
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (sameName(defs_[i].name, name))
            return i;
    return std::nullopt;
}

std::size_t Schema::indexOf(std::string_view name, std::string_view label) const
{
    if (const std::optional<std::size_t> found = find(name))
        return *found;
    throw Error("La tabla " + std::string(label) + " no tiene el campo " + text::toUtf8(name) + ".");
}

} // namespace quelvane::dbase

#include "intake/TableDifference.h"

#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/text/Text.h"

#include <map>
#include <set>

namespace quelvane::intake {

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, std::string>; // field name -> value as text, Windows-1252

struct KeyedRows {
    std::vector<std::string> fields; // in table order
    std::vector<std::string> keys; // in table order
    std::map<std::string, Values> rows;
};

KeyedRows readRows(const fs::path& dbf, const std::vector<std::string_view>& keyFields)
{
    dbase::Table table = dbase::Table::openForReading(dbf);
    KeyedRows read;
    std::vector<dbase::Table::Field> fields;
    for (const dbase::FieldDef& field : table.fields()) {
        read.fields.push_back(field.name);
        fields.push_back(table.field(field.name));
    }
    // The key fields are looked for only where there are rows: a table without any reads as
    // empty, whatever its fields.
    std::vector<dbase::Table::Field> keys;
    table.first();
    if (!table.eof())
        for (const std::string_view keyField : keyFields)
            keys.push_back(table.field(keyField));
    std::map<std::string, int> seen;
    for (; !table.eof(); table.next()) {
        std::string key;
        for (std::size_t i = 0; i < keys.size(); ++i)
            key += (i ? " / " : "") + text::toUtf8(table.text(keys[i]));
        if (const int n = ++seen[key]; n > 1)
            key += " #" + std::to_string(n);
        Values values;
        for (std::size_t i = 0; i < fields.size(); ++i)
            values[read.fields[i]] = table.text(fields[i]);
        read.keys.push_back(key);
        read.rows.emplace(key, std::move(values));
    }
    table.close();
    return read;
}

std::string valueOf(const Values& values, const std::string& field)
{
    const auto found = values.find(field);
    return found == values.end() ? std::string() : found->second;
}

// What the staff know a row by besides its key: a subject's, teacher's or room's name, a group's
// description.
std::string rowName(const Values& values)
{
    for (const char* field : {"NOMBRE", "DESCRIP"}) {
        const auto found = values.find(field);
        if (found != values.end())
            return text::toUtf8(text::trimControls(found->second));
    }
    return {};
}

} // namespace

TableDifference compareTables(std::string_view table, const std::vector<std::string_view>& keyFields,
                              const fs::path& currentDbf, const fs::path& newDbf)
{
    TableDifference difference;
    difference.table = table;
    for (std::size_t i = 0; i < keyFields.size(); ++i)
        difference.key += (i ? "+" : "") + std::string(keyFields[i]);

    const KeyedRows built = readRows(newDbf, keyFields);
    KeyedRows current;
    if (!currentDbf.empty()) {
        difference.currentExists = true;
        try {
            current = readRows(currentDbf, keyFields);
        } catch (const Error& error) {
            difference.unreadable = error.what();
            return difference;
        }
        difference.currentRows = static_cast<int>(current.keys.size());
    }

    // A field that only one of the tables has counts as blank in the other: a value that the
    // host keeps in a field of its own is lost all the same.
    std::vector<std::string> fields = built.fields;
    const std::set<std::string> builtFields(built.fields.begin(), built.fields.end());
    for (const std::string& field : current.fields)
        if (!builtFields.contains(field))
            fields.push_back(field);

    for (const std::string& key : built.keys) {
        const auto old = current.rows.find(key);
        if (old == current.rows.end()) {
            difference.added.push_back(key);
            continue;
        }
        ChangedRow changed {key, {}, {}};
        for (const std::string& field : fields) {
            const std::string before = valueOf(old->second, field);
            const std::string after = valueOf(built.rows.at(key), field);
            if (before != after) {
                changed.fields.push_back(text::toUtf8(field));
                changed.values.push_back({text::toUtf8(before), text::toUtf8(after)});
            }
        }
        if (!changed.fields.empty())
            difference.changed.push_back(std::move(changed));
    }
    for (const std::string& key : current.keys)
        if (!built.rows.contains(key)) {
            difference.removed.push_back(key);
            difference.removedNames.push_back(rowName(current.rows.at(key)));
        }
    return difference;
}

} // namespace quelvane::intake

/*
 * Helpers the fuzz harnesses share: emptying the scratch folder between inputs, viewing fuzzer
 * bytes as text, reading a table through every accessor, and aborting when an input breaks a
 * property.
 */
#include "FuzzSupport.h"

#include "common/Error.h"
#include "common/dbase/Table.h"

#include <cstdio>
#include <cstdlib>

namespace quelvane::fuzz {

namespace fs = std::filesystem;

void ScratchFolder::empty() const
{
    for (const fs::directory_entry& entry : fs::directory_iterator(path()))
        fs::remove_all(entry.path());
}

std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    // A zero size may come with a null pointer, so the empty view is built without touching
    // `data`.
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

std::size_t walkTable(const fs::path& dbfFile)
{
    dbase::Table table = dbase::Table::open(dbfFile);
    std::string firstText;
    bool first = true;
    for (table.first(); !table.eof(); table.next()) {
        for (const dbase::FieldDef& field : table.fields()) {
            const std::string text = table.text(field.name);
            // The first field of the first row is kept so that locate is later checked against a
            // value that is surely there.
            if (first) {
                firstText = text;
                first = false;
            }
            // The results are dropped; these calls only have to run without crashing.
            table.isBlank(field.name);
            table.logical(field.name);
            // A character field that holds no number refuses to be read as one.
            try {
                table.integer(field.name);
            } catch (const Error&) {
            }
            try {
                table.number(field.name);
            } catch (const Error&) {
            }
        }
    }
    const std::size_t rows = table.recordCount();
    if (!table.fields().empty()) {
        const std::string& key = table.fields().front().name;
        if (rows > 0 && !table.locate(key, firstText))
            broken("locate did not find the first row's own value of " + key);
        // A value expected to be absent exercises the miss path; its result is not checked.
        table.locate(key, "no such value");
    }
    table.close();
    return rows;
}

void broken(const std::string& what)
{
    std::fprintf(stderr, "Broken: %s\n", what.c_str());
    std::abort();
}

} // namespace quelvane::fuzz

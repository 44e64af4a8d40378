#include "common/dbase/TableFiles.h"

#include "common/Error.h"
#include "common/dbase/DbfHeader.h"
#include "common/dbase/Mdx.h"
#include "common/dbase/RecordFile.h"
#include "common/dbase/Schema.h"
#include "common/dbase/SchemaRules.h"
#include "common/platform/Files.h"

#include <system_error>

namespace quelvane::dbase {

namespace fs = std::filesystem;

namespace {

// Refuses to replace or delete a table that someone holds open: on Windows the system refuses
// it too, and elsewhere the holder would go on working on a file that is no longer the table.
void checkNotHeld(const fs::path& dbfFile)
{
    std::error_code error;
    if (!fs::exists(dbfFile, error))
        return;
    try {
        platform::ExclusiveFile probe(dbfFile, platform::ExclusiveFile::Mode::ReadOnly);
    } catch (const platform::FileInUse&) {
        throw platform::FileInUse("La tabla " + tableLabel(dbfFile) + " está abierta por otro programa.");
    }
}

} // namespace

void createTable(const fs::path& dbfFile, const std::vector<FieldDef>& fields, const std::optional<IndexDef>& index)
{
    const std::vector<FieldDef> stored = checkedFields(dbfFile, fields);
    const int indexedField = index ? checkedIndexField(dbfFile, stored, *index) : -1;
    checkNotHeld(dbfFile);
    const Date date = today();
    std::string content = level7Header(stored, indexedField, 0, date);
    content.push_back(RecordFile::endOfFile);
    platform::atomicWriteFile(dbfFile, content);
    if (index)
        platform::atomicWriteFile(indexFile(dbfFile),
                                  buildNumericMdx(tableName(dbfFile), upperCase(index->tag),
                                                  stored[static_cast<std::size_t>(indexedField)].name, {}, date));
}

void deleteTableFiles(const fs::path& folder, std::string_view tableName)
{
    const fs::path dbf = tableFile(folder, tableName);
    checkNotHeld(dbf);
    platform::removeFile(dbf);
    platform::removeFile(folder / (upperCase(tableName) + ".MDX"));
}

platform::ExclusiveFile holdTable(const fs::path& dbfFile, platform::ExclusiveFile::Mode mode)
{
    const std::string label = tableLabel(dbfFile);
    std::error_code error;
    if (!fs::exists(dbfFile, error))
        throw Error("No existe la tabla " + label + ".");
    try {
        return platform::ExclusiveFile(dbfFile, mode);
    } catch (const platform::FileInUse&) {
        throw platform::FileInUse("La tabla " + label + " está abierta por otro programa.");
    }
}

} // namespace quelvane::dbase

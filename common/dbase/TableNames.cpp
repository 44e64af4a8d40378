/*
 * Builds table file paths and message labels, always putting the name in capitals.
 */
#include "common/dbase/TableNames.h"

#include "common/dbase/Schema.h"
#include "common/platform/PathText.h"

namespace quelvane::dbase {

namespace fs = std::filesystem;

fs::path tableFile(const fs::path& folder, std::string_view tableName)
{
    return folder / (upperCase(tableName) + ".DBF");
}

std::string tableName(const fs::path& dbfFile)
{
    // stem drops only the last extension, so "proft.dbf" gives "PROFT".
    return upperCase(platform::pathText(dbfFile.stem()));
}

std::string tableLabel(const fs::path& dbfFile, const platform::ShownFolder& shownIn)
{
    return tableName(dbfFile) + " (" + shownIn.shown(dbfFile) + ")";
}

fs::path indexFile(const fs::path& dbfFile)
{
    // The index takes the table's capital name, so "proft.dbf" pairs with "PROFT.MDX".
    return dbfFile.parent_path() / (tableName(dbfFile) + ".MDX");
}

} // namespace quelvane::dbase

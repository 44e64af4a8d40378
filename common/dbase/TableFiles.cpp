/*
 * Makes, holds and deletes a table's files, and turns the platform's errors about a file that
 * another program holds into messages that name the table. createTable checks the definitions
 * first, then checks that no one holds the old file, then writes the level 7 header and its
 * end-of-file byte, and then, with an index, the index file. Each file is written whole by an
 * atomic write. deleteTableFiles and holdTable open the file with the same exclusive probe, so a
 * table that someone holds is found the same way for replacing, deleting and opening.
 */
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
void checkNotHeld(const fs::path& dbfFile, const platform::ShownFolder& shownIn = {})
{
    // When the existence check fails, the file counts as missing: there is then nothing to
    // protect.
    std::error_code error;
    if (!fs::exists(dbfFile, error))
        return;
    try {
        // The probe is only opened and then dropped at the end of the block; only whether it
        // throws matters. Errors other than FileInUse pass out unchanged.
        platform::ExclusiveFile probe(dbfFile, platform::ExclusiveFile::Mode::ReadOnly, shownIn.shown(dbfFile));
    } catch (const platform::FileInUse&) {
        throw platform::FileInUse("La tabla " + tableLabel(dbfFile, shownIn) + " está abierta por otro programa.");
    }
}

} // namespace

void createTable(const fs::path& dbfFile, const std::vector<FieldDef>& fields, const std::optional<IndexDef>& index)
{
    // Every check is made before anything is written, so bad definitions leave any existing table
    // as it was.
    const std::vector<FieldDef> stored = checkedFields(dbfFile, fields);
    const int indexedField = index ? checkedIndexField(dbfFile, stored, *index) : -1;
    checkNotHeld(dbfFile);
    const Date date = today();
    // The header is written with zero rows and today's date. The index below gets the same date,
    // so both files agree.
    std::string content = level7Header(stored, indexedField, 0, date);
    // The end-of-file byte follows directly, since the table has no records.
    content.push_back(RecordFile::endOfFile);
    platform::atomicWriteFile(dbfFile, content);
    // The index is written after the table, with the tag in capitals and the name of the indexed
    // field as the check stored it.
    if (index)
        platform::atomicWriteFile(indexFile(dbfFile),
                                  buildNumericMdx(tableName(dbfFile), upperCase(index->tag),
                                                  stored[static_cast<std::size_t>(indexedField)].name, {}, date));
}

void deleteTableFiles(const platform::ShownFolder& folder, std::string_view tableName)
{
    const fs::path dbf = tableFile(folder.path(), tableName);
    // The index name is built from the folder and the table name here, so it matches tableFile's
    // capitals.
    const fs::path mdx = folder.path() / (upperCase(tableName) + ".MDX");
    // The probe runs before either removal, so a held table loses neither file.
    checkNotHeld(dbf, folder);
    platform::removeFile(dbf, folder.shown(dbf));
    platform::removeFile(mdx, folder.shown(mdx));
}

platform::ExclusiveFile holdTable(const fs::path& dbfFile, platform::ExclusiveFile::Mode mode,
                                  const platform::ShownFolder& shownIn)
{
    // The label is made once so that both messages below name the table alike.
    const std::string label = tableLabel(dbfFile, shownIn);
    std::error_code error;
    // A missing file gets its own message, not whatever ExclusiveFile would throw for it.
    if (!fs::exists(dbfFile, error))
        throw Error("No existe la tabla " + label + ".");
    try {
        return platform::ExclusiveFile(dbfFile, mode, shownIn.shown(dbfFile));
    } catch (const platform::FileInUse&) {
        throw platform::FileInUse("La tabla " + label + " está abierta por otro programa.");
    }
}

} // namespace quelvane::dbase

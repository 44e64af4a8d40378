#pragma once

#include "common/dbase/Field.h"
#include "common/dbase/TableNames.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/ShownFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A table's files, <NAME>.DBF and the production index <NAME>.MDX beside it (named as
// TableNames.h says): making, holding and deleting them whole. Where a call takes `shownIn`, its
// messages name the table's files as that folder names them.
namespace quelvane::dbase {

// Creates an empty level 7 table with exactly these fields in this order, replacing any file of
// that name; with an index, also the production index <TABLE>.MDX holding its one tag.
void createTable(const std::filesystem::path& dbfFile, const std::vector<FieldDef>& fields,
                 const std::optional<IndexDef>& index = std::nullopt);

// Deletes <folder>/<NAME>.DBF and then <folder>/<NAME>.MDX where they exist.
void deleteTableFiles(const platform::ShownFolder& folder, std::string_view tableName);

// An existing table held for exclusive use, with the messages of both kinds of table when it is
// missing or another holds it.
platform::ExclusiveFile holdTable(const std::filesystem::path& dbfFile, platform::ExclusiveFile::Mode mode,
                                  const platform::ShownFolder& shownIn = {});

} // namespace quelvane::dbase

#pragma once

#include "common/dbase/Field.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/ShownFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A table's files, <NAME>.DBF and the production index <NAME>.MDX beside it: where they lie, how
// messages name them, and making, holding and deleting them whole. Where a call takes `shownIn`,
// its messages name the table's files as that folder names them.
namespace quelvane::dbase {

// Creates an empty level 7 table with exactly these fields in this order, replacing any file of
// that name; with an index, also the production index <TABLE>.MDX holding its one tag.
void createTable(const std::filesystem::path& dbfFile, const std::vector<FieldDef>& fields,
                 const std::optional<IndexDef>& index = std::nullopt);

// Deletes <folder>/<NAME>.DBF and then <folder>/<NAME>.MDX where they exist.
void deleteTableFiles(const platform::ShownFolder& folder, std::string_view tableName);

// <folder>/<NAME>.DBF
std::filesystem::path tableFile(const std::filesystem::path& folder, std::string_view tableName);

// The table's name: the file's name without its extension, in capitals ("PROFT").
std::string tableName(const std::filesystem::path& dbfFile);
// How messages name a table: its name, and where it lies ("PROFT (C:\VTEMP\PROFT.DBF)").
std::string tableLabel(const std::filesystem::path& dbfFile, const platform::ShownFolder& shownIn = {});
// <folder>/<NAME>.MDX beside the table.
std::filesystem::path indexFile(const std::filesystem::path& dbfFile);

// An existing table held for exclusive use, with the messages of both kinds of table when it is
// missing or another holds it.
platform::ExclusiveFile holdTable(const std::filesystem::path& dbfFile, platform::ExclusiveFile::Mode mode,
                                  const platform::ShownFolder& shownIn = {});

} // namespace quelvane::dbase

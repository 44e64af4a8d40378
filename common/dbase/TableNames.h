#pragma once

#include "common/platform/ShownFolder.h"

#include <filesystem>
#include <string>
#include <string_view>

// Where a table's files lie and how messages name them.
namespace quelvane::dbase {

// <folder>/<NAME>.DBF
std::filesystem::path tableFile(const std::filesystem::path& folder, std::string_view tableName);

// The table's name: the file's name without its extension, in capitals ("PROFT").
std::string tableName(const std::filesystem::path& dbfFile);
// How messages name a table: its name, and where it lies ("PROFT (C:\VTEMP\PROFT.DBF)"), as
// `shownIn` names the folder it lies in.
std::string tableLabel(const std::filesystem::path& dbfFile, const platform::ShownFolder& shownIn = {});
// <folder>/<NAME>.MDX beside the table.
std::filesystem::path indexFile(const std::filesystem::path& dbfFile);

} // namespace quelvane::dbase

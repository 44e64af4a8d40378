#pragma once

#include "store/BackupManifest.h"

#include <string>

// How the command line and the window show a backup.
namespace quelvane::store {

// When the backup was made, in the regional format.
std::string localTimeText(const Backup& backup);
// "ASIGNOMT, PROFT, ...", the tables whose .DBF the backup holds; "ninguna" when none.
std::string tablesText(const Backup& backup);
// {"id":...,"time":...,"folder":...,"workdir":...,"centreDocument":...,"centreDocumentSha256":...,
//  "restoring":...,"files":[...]}
std::string backupJson(const Backup& backup);

} // namespace quelvane::store

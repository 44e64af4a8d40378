#pragma once

#include "store/BackupManifest.h"
#include "store/Store.h"

#include <filesystem>
#include <string_view>

// Undoing an intake: the working files that it replaced or removed come back from its backup.
namespace quelvane::workfolder {

struct RestoreResult {
    store::Backup restored;
    store::Backup previous; // the files that the restore replaced, backed up in their turn
    std::string recovered; // as IntakeSummary::recovered
};

// Puts a backup of this working folder back, all or nothing: its files replace those of the same
// names, and the files that an intake writes but the backup lacks (tables that did not exist
// before that intake) are removed, so the folder is as it was when the backup was made. An empty
// id takes the newest backup made before an intake of the folder (not one made before a restore). The files about to be
// replaced are backed up first, so that a restore can be undone in its turn.
//
// Throws MissingInput when there is no such backup, and quelvane::Error when a file is held by
// another program, the backup is of another working folder or damaged, or a file cannot be
// written; the working folder is then as it was.
RestoreResult restoreBackup(const store::Store& store, const std::filesystem::path& workingFolder, std::string_view id);

} // namespace quelvane::workfolder

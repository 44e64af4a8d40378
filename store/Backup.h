#pragma once

#include "store/BackupManifest.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Copies of the working files that an intake or a restore is about to replace, so that a wrong
// centre document does not cost the school what the host had added to its tables.
//
// A backup is a folder of the store named by its id (UTC time and a short random suffix, so that
// names sort by age), holding the copies under the names they had in the working folder and a
// manifest written last: a folder without a readable manifest is an unfinished backup and is
// never listed or restored.
namespace quelvane::store {

// How many backups of each working folder are kept.
inline constexpr std::size_t keptBackups = 10;

struct BackupReason {
    std::filesystem::path centreDocument; // the document of the intake about to run
    std::string centreDocumentSha256; // its digest, where the intake took it as it read the document
    std::string restoring; // or the backup about to be restored
    std::optional<std::string> centreRecord; // the intake record of the tables now in place
};

// Keeps copies of the named files of the working folder, flushed to disk, in a new backup in the
// store (created if missing) and returns it. Throws quelvane::Error saying that nothing was
// replaced when the backup cannot be completed; what it had written by then is removed. A backup
// never shares a file with the working folder, so a write of the host's into a working table
// never reaches it.
Backup makeBackup(const std::filesystem::path& store, const std::filesystem::path& workingFolder,
                  const std::vector<std::string>& fileNames, const BackupReason& reason);

// Removes a backup made for a swap that then failed and left the working files in place, so
// that it keeps nothing that is not there.
void discardBackup(const Backup& backup) noexcept;

// The complete backups in the store, damaged ones included, newest first; all of them, or those
// of one working folder.
std::vector<Backup> listBackups(const std::filesystem::path& store);
std::vector<Backup> listBackups(const std::filesystem::path& store, const std::filesystem::path& workingFolder);

// Keeps the newest keptBackups of each working folder that still exists; the backups of a folder
// that cannot be found (a drive unplugged, a share offline, a folder renamed) are all kept, and
// so are damaged ones. Removes unfinished backups left for an hour or more. `spared` is never
// removed. Failures are ignored: the backups are a safety net, not a result.
void pruneBackups(const std::filesystem::path& store, std::string_view spared);

} // namespace quelvane::store

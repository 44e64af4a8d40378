#pragma once

#include "store/BackupManifest.h"

#include <filesystem>
#include <string_view>

// The full report of the run that made a backup (its summary, what was left out, the warnings),
// kept beside the copies so that what an intake did can still be read when it is undone.
namespace quelvane::store {

inline constexpr std::string_view reportName = "quelvane-informe.txt";

// Writes the report into the backup's folder and returns its path; an empty path when it could
// not be written, which does not undo the run: the report is a record, not a result.
std::filesystem::path keepReport(const std::filesystem::path& backupFolder, std::string_view text) noexcept;

// The report kept with a backup; an empty path when it has none (backups of a restore, or older ones).
std::filesystem::path reportOf(const Backup& backup);

} // namespace quelvane::store

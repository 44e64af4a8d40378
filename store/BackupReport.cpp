/*
 * Writes and finds the run's report in a backup's folder under reportName. Writing turns any
 * exception into an empty path, and finding gives an empty path unless a regular file is there.
 */
#include "store/BackupReport.h"

#include "common/platform/Files.h"

#include <system_error>

namespace quelvane::store {

namespace fs = std::filesystem;

fs::path keepReport(const fs::path& backupFolder, std::string_view text) noexcept
{
    try {
        const fs::path file = backupFolder / reportName;
        platform::atomicWriteFile(file, text);
        return file;
    } catch (...) {
        return {};
    }
}

fs::path reportOf(const Backup& backup)
{
    std::error_code error;
    const fs::path file = backup.folder / reportName;
    return fs::is_regular_file(file, error) ? file : fs::path();
}

} // namespace quelvane::store

#include "common/platform/ApplicationData.h"

#include "common/platform/Environment.h"

#include <system_error>

namespace quelvane::platform {

namespace fs = std::filesystem;

fs::path backupFolder()
{
    // Made absolute here, so that every backup and every message names one place, wherever the
    // program was started.
    if (auto overridden = environmentPath("QUELVANE_BACKUP_DIR")) {
        std::error_code error;
        const fs::path absolute = fs::absolute(*overridden, error);
        return error ? *overridden : absolute;
    }
    return applicationDataFolder() / "backups";
}

fs::path timetableCopyFolder()
{
    return backupFolder() / "timetables";
}

} // namespace quelvane::platform

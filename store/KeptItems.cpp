/*
 * Chooses which store folders to remove: items beyond the newest few of their origin, and unread
 * folders written before a cutoff. discardFolders then removes them and ignores every failure.
 */
#include "store/KeptItems.h"

#include "common/platform/Files.h"

#include <map>
#include <system_error>

namespace quelvane::store {

namespace fs = std::filesystem;

std::vector<fs::path> beyondKept(const std::vector<KeptEntry>& newestFirst, std::string_view spared, std::size_t kept)
{
    std::vector<fs::path> beyond;
    std::map<std::string, std::size_t> newer;
    for (const KeptEntry& entry : newestFirst) {
        if (!entry.origin)
            continue;
        // The count goes up before the spared test, so the spared item still takes one of its
        // origin's places. With kept 10 and twelve items of one origin, the eleventh and twelfth
        // are returned.
        if (newer[*entry.origin]++ < kept || entry.id == spared)
            continue;
        beyond.push_back(entry.folder);
    }
    return beyond;
}

std::vector<fs::path> abandoned(const std::vector<fs::path>& unread, std::string_view spared, fs::file_time_type before)
{
    std::vector<fs::path> old;
    for (const fs::path& folder : unread) {
        std::error_code error;
        if (folder.filename() == spared)
            continue;
        // A folder whose write time cannot be read is never counted as abandoned.
        const auto written = fs::last_write_time(folder, error);
        if (!error && written < before)
            old.push_back(folder);
    }
    return old;
}

void discardFolders(const std::vector<fs::path>& folders) noexcept
{
    for (const fs::path& folder : folders)
        platform::discardFolder(folder);
}

} // namespace quelvane::store

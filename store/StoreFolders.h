#pragma once

#include "common/platform/FileLock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folders of the store, one for each backup of the tables and each kept timetable document:
// named by an id that starts with the UTC time it was made ("20240501-102203-123-ab3x"), so
// that names sort by age.
namespace quelvane::store {

// "2024-05-01T10:22:03.123Z"
std::string isoUtcTime(std::int64_t ms);

// The time part of an id, "20240501-102203-123" (UTC, to the millisecond), and back.
std::string idTime(std::int64_t ms);
std::optional<std::int64_t> idTimeMs(std::string_view id);

// Whether two paths name the same folder.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

struct StoreFolder {
    std::string id;
    std::filesystem::path folder;
    std::int64_t createdMs = 0; // the time in the id
};

// Creates the folder and those above it that are missing. Throws quelvane::Error when a file
// stands where a folder should.
void ensureFolder(const std::filesystem::path& folder);

// The folders of `store` named by an id; anything else there is left alone.
std::vector<std::filesystem::path> idFolders(const std::filesystem::path& store);

// A new, empty folder of `store` (made with the store where missing) whose id sorts after every
// one there, even when the clock goes back or two are made in one millisecond. Throws
// quelvane::Error.
StoreFolder newIdFolder(const std::filesystem::path& store);

// A run's hold on a store while a folder it makes there is unfinished (its manifest, written
// last, not there yet). Runs share the store; a folder without its manifest that is there while
// no run holds the store was left by a run that stopped, and goes.
class UnfinishedFolders {
public:
    // Removes the id folders of `store` without a file `manifestName` when no other run holds
    // the store, then holds it (made where missing). Throws quelvane::Error when the store's lock
    // cannot be made or taken.
    UnfinishedFolders(const std::filesystem::path& store, std::string_view manifestName);

    // The run's folders are finished or gone.
    void release() noexcept { lock_.release(); }

private:
    platform::FileLock lock_;
};

} // namespace quelvane::store

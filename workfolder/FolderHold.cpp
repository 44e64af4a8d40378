#include "workfolder/FolderHold.h"

#include "workfolder/SwapRecord.h"
#include "workfolder/TableSwap.h"

namespace quelvane::workfolder {

namespace fs = std::filesystem;

namespace {

// Only while no intake or restore holds the folder: whatever a stopped one left is finished,
// undone or tidied.
std::string recover(const fs::path& workingFolder)
{
    const std::optional<SwapRecovery> recovery = recoverSwap(workingFolder);
    removeAbandonedStaging(workingFolder);
    return recovery ? describe(*recovery) : std::string();
}

} // namespace

FolderHold::FolderHold(const fs::path& workingFolder, Purpose purpose)
{
    using Mode = FolderLock::Mode;
    switch (purpose) {
    case Purpose::Replace:
        lock_.emplace(workingFolder, Mode::Exclusive);
        recovered_ = recover(workingFolder);
        return;
    case Purpose::Read:
        lock_.emplace(workingFolder, Mode::Shared);
        if (!swapPending(workingFolder) && !abandonedStagingLeft(workingFolder))
            return;
        // Reading half-swapped tables would mix two sets of them: the folder is taken alone for
        // as long as the swap takes to finish, then shared again.
        lock_.reset();
        lock_.emplace(workingFolder, Mode::Exclusive);
        recovered_ = recover(workingFolder);
        lock_.reset();
        lock_.emplace(workingFolder, Mode::Shared);
        return;
    case Purpose::Inspect:
        lock_.emplace(workingFolder, Mode::SharedIfPresent);
        pending_ = swapPending(workingFolder);
        return;
    }
}

} // namespace quelvane::workfolder

#pragma once

#include "workfolder/FolderLock.h"

#include <filesystem>
#include <optional>
#include <string>

// A run's hold on the working folder for as long as it works there: the folder's lock, and before
// anything else the finishing or undoing of a swap of tables that an earlier run left half done.
namespace quelvane::workfolder {

class FolderHold {
public:
    enum class Purpose {
        Replace, // intake, restore: the folder alone
        Read, // delivery: shared, but alone for the time it takes to finish an earlier swap
        Inspect, // the dry run: shared, nothing written, an unfinished swap only noticed
    };

    // Throws FolderBusy when another run holds the folder, quelvane::Error when an
    // unfinished swap can be neither finished nor undone.
    FolderHold(const std::filesystem::path& workingFolder, Purpose purpose);

    // What became of an earlier run's unfinished swap, as a sentence for the summary; empty when
    // there was none.
    const std::string& recovered() const { return recovered_; }
    // Inspect: an unfinished swap waits for the next run.
    bool pending() const { return pending_; }

private:
    std::optional<FolderLock> lock_;
    std::string recovered_;
    bool pending_ = false;
};

} // namespace quelvane::workfolder

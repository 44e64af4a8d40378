#pragma once

#include "common/platform/ShownFolder.h"
#include "workfolder/SwapRecord.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a whole intake lands in the working folder at once: the tables are built in a staging
// folder and swapped in only when every loader has finished.
namespace quelvane::workfolder {

using RenameFile = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// What a swap brings in and on whose behalf.
struct SwapIn {
    // The files of the staging folder that come in, as the run built them (stagedFiles). Only
    // these come in; a name of the swap that none of them has is removed from the working folder.
    std::vector<StagedFile> staged;
    SwapOwner owner;
    // The intake record that goes with the new tables; nothing: the record is left alone.
    std::optional<CentreRecordChange> centre;
};

// The files of the staging folder among `fileNames`, with their sizes and checksums as they are now.
// Throws quelvane::Error when one of `required` (files that the intake built) is not there: another
// program took it, and a swap without it would remove that table from the working folder.
std::vector<StagedFile> stagedFiles(const platform::ShownFolder& stagingFolder,
                                    const std::vector<std::string>& fileNames,
                                    const std::vector<std::string>& required = {});

// Replaces the named files of the working folder by the staged ones, all or nothing. A staged
// name replaces (or adds) that file; any other name is removed from the working folder. A staged
// file that is missing or no longer the one the run built (another program emptied or changed the
// staging folder) stops the swap before anything moves, the working folder untouched. Names are matched ignoring letter
// case in the working folder, where the host may have written them in either case.
//
// Every file to be replaced or removed is first opened for exclusive use, so a table that another
// program holds stops the swap before anything moves. The old files are moved into a hidden
// folder beside them and deleted only once the new ones are in place; a failure half-way puts
// them back and rethrows. Should even that fail, the error says where the old files are.
//
// Before the first file moves, a record of the swap is flushed into the working folder
// (workfolder/SwapRecord.h), so that a run stopped by force half-way is finished or undone by the
// next one; the caller must hold the working folder alone (FolderLock). The record names the run
// and its backup, lists the staged files with their checksums and carries the intake record of
// both sides, which changes once the new files are in. When the swap fails and the old files
// cannot all be put back, the record stays (swapPending), and with it whatever the next run needs.
//
// `rename` is the one file operation that moves files; tests make it fail on purpose. Messages
// name the staged files as `stagingFolder` names them.
void swapTables(const std::filesystem::path& workingFolder, const platform::ShownFolder& stagingFolder,
                const std::vector<std::string>& fileNames, const SwapIn& in, const RenameFile& rename);
void swapTables(const std::filesystem::path& workingFolder, const platform::ShownFolder& stagingFolder,
                const std::vector<std::string>& fileNames, const SwapIn& in);

// The files of the working folder that a swap of these names replaces or removes, under their
// actual names, sorted.
std::vector<std::string> filesToReplace(const std::filesystem::path& workingFolder,
                                        const std::vector<std::string>& fileNames);

// Throws platform::FileInUse naming the first of these files of the working folder that another
// holder has open.
void checkNotInUse(const std::filesystem::path& workingFolder, const std::vector<std::string>& fileNames);

// Removes the staging folders, and records of a swap never completed, that a run stopped by force
// left in the working folder. They hold only what can be made again; no intake or restore holds
// the folder meanwhile, so no run is still writing them, and a swap they belonged to has been
// finished or undone first (recoverSwap). The folders
// in which a failed swap left the old tables are removed only by that recovery: they may hold the
// only copy. Failures are ignored: this is tidying, not part of the run.
void removeAbandonedStaging(const std::filesystem::path& workingFolder);
// Whether there is anything for removeAbandonedStaging to remove.
bool abandonedStagingLeft(const std::filesystem::path& workingFolder);

// A hidden folder of our own inside `parent`, removed with all it holds when the object goes.
// With a mark, its files stand for those of `parent`: messages name the folder as `parent` and
// each file as the file of `parent` of the same name, followed by the mark.
class ScratchFolder {
public:
    ScratchFolder(const std::filesystem::path& parent, std::string_view prefix, std::string_view mark = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return shown_.path(); }
    // The folder with how messages name it, for the file operations on what it holds.
    const platform::ShownFolder& shown() const { return shown_; }
    // Leaves the folder and its files in place when the object goes.
    void keep() { keep_ = true; }

private:
    platform::ShownFolder shown_;
    bool keep_ = false;
};

} // namespace quelvane::workfolder

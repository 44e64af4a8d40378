/*
 * Replaces a set of tables in the working folder with the copies a staging folder holds, and
 * clears staging folders that runs left behind. swapTables finds the working files to replace by
 * name regardless of ASCII case and checks that no other program holds them. It then moves them
 * into a scratch folder inside the working folder and moves the staged files in. On a failure it
 * puts everything back, and the scratch folder, a ScratchFolder, is removed on leaving unless that
 * undo itself failed.
 */
#include "intake/TableSwap.h"

#include "common/Error.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <set>
#include <system_error>

namespace quelvane::intake {

namespace fs = std::filesystem;

namespace {

// Each character goes through unsigned char, as std::toupper is undefined for negative char
// values; only ASCII letters change in the default C locale.
std::string upperAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Twelve picks from 36 symbols, drawn from std::random_device on each call, so two folders made at
// once are unlikely to clash.
std::string randomSuffix()
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, 35);
    std::string suffix;
    for (int i = 0; i < 12; ++i)
        suffix += digits[pick(device)];
    return suffix;
}

} // namespace

// Returns the names as spelled on disk, sorted, so that a wanted "alumnos.dbf" matches a file
// "ALUMNOS.DBF" and that file is the one moved; a folder with a wanted name is skipped.
std::vector<std::string> filesToReplace(const fs::path& workingFolder, const std::vector<std::string>& fileNames)
{
    std::set<std::string> wanted;
    for (const std::string& name : fileNames)
        wanted.insert(upperAscii(name));
    std::vector<std::string> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(workingFolder, error)) {
        const std::string name = platform::pathText(entry.path().filename());
        if (entry.is_regular_file() && wanted.contains(upperAscii(name)))
            found.push_back(name);
    }
    // A folder that cannot be opened throws instead of returning an empty list, which would let
    // the swap go on as if no table were there.
    if (error)
        throw Error("No se pudo leer la carpeta de trabajo " + platform::pathText(workingFolder) + ": "
                    + platform::systemErrorText(error) + ".");
    std::sort(found.begin(), found.end());
    return found;
}

// Held open for exclusive use, none of them can be in use by another program; they are let go
// before anything moves, as a file held open cannot be renamed everywhere.
void checkNotInUse(const fs::path& workingFolder, const std::vector<std::string>& names)
{
    std::vector<platform::ExclusiveFile> held;
    held.reserve(names.size());
    for (const std::string& name : names)
        held.emplace_back(workingFolder / name);
}

void removeAbandonedStaging(const fs::path& workingFolder)
{
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::vector<fs::path> abandoned;
    std::error_code error;
    // Candidates are collected during the walk and removed after it, so the directory is not
    // changed while it is being iterated; an entry whose type or time cannot be read is skipped.
    for (fs::directory_iterator it(workingFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = platform::pathText(it->path().filename());
        std::error_code entryError;
        // is_directory follows links, so the is_symlink test keeps a link to a folder out of the
        // list.
        if (!(name.starts_with(intakeStagingPrefix) || name.starts_with(restoreStagingPrefix))
            || !it->is_directory(entryError) || it->is_symlink(entryError))
            continue;
        const auto written = fs::last_write_time(it->path(), entryError);
        // Only folders untouched for over an hour are taken, as a newer one may belong to a run
        // still under way.
        if (!entryError && written < hourAgo)
            abandoned.push_back(it->path());
    }
    for (const fs::path& folder : abandoned)
        platform::discardFolder(folder);
}

ScratchFolder::ScratchFolder(const fs::path& parent, std::string_view prefix)
{
    // Each attempt draws a new suffix; if all eleven attempts, 0 to 10, find the name taken, the
    // constructor throws.
    for (int attempt = 0;; ++attempt) {
        path_ = parent / (std::string(prefix) + randomSuffix());
        if (platform::createFolder(path_))
            return;
        if (attempt == 10)
            throw Error("No se pudo crear la carpeta temporal " + platform::pathText(path_) + ": ya existe.");
    }
}

ScratchFolder::~ScratchFolder()
{
    // Removes the folder and whatever it still holds, unless keep() was called.
    if (!keep_)
        platform::discardFolder(path_);
}

void swapTables(const fs::path& workingFolder, const fs::path& stagingFolder, const std::vector<std::string>& fileNames,
                const RenameFile& rename)
{
    const std::vector<std::string> oldFiles = filesToReplace(workingFolder, fileNames);
    // Every old file is checked before the first rename, so a file in use stops the swap with
    // nothing moved.
    checkNotInUse(workingFolder, oldFiles);

    std::vector<std::string> newFiles;
    for (const std::string& name : fileNames) {
        std::error_code error;
        if (fs::is_regular_file(stagingFolder / name, error))
            newFiles.push_back(name);
    }

    // The aside folder sits inside the working folder, so each rename stays on one volume; on
    // success it is removed, old tables included, when it goes out of scope.
    ScratchFolder aside(workingFolder, ".quelvane-aside-");
    std::vector<std::string> movedAside;
    std::vector<std::string> placed;
    try {
        for (const std::string& name : oldFiles) {
            rename(workingFolder / name, aside.path() / name);
            movedAside.push_back(name);
        }
        for (const std::string& name : newFiles) {
            rename(stagingFolder / name, workingFolder / name);
            placed.push_back(name);
        }
        // The renames are flushed together, once all of them have succeeded.
        platform::syncFolder(workingFolder);
    } catch (const std::exception& failure) {
        try {
            // The undo runs backwards: staged files that arrived are deleted, then the old ones
            // return in the reverse of the order they left in, and the folder is synced again.
            for (const std::string& name : placed)
                platform::removeFile(workingFolder / name);
            for (auto name = movedAside.rbegin(); name != movedAside.rend(); ++name)
                rename(aside.path() / *name, workingFolder / *name);
            platform::syncFolder(workingFolder);
        } catch (const std::exception&) {
            // If the undo fails, the aside folder is kept and its path is given in the message,
            // since it still holds old tables that were not returned.
            aside.keep();
            throw Error(platform::errorMessage(failure)
                        + " No se pudieron devolver las tablas anteriores a su sitio: están en "
                        + platform::pathText(aside.path()) + ".");
        }
        // After a complete undo, the original failure is rethrown unchanged.
        throw;
    }
}

void swapTables(const fs::path& workingFolder, const fs::path& stagingFolder, const std::vector<std::string>& fileNames)
{
    // The four-argument form takes the rename as a parameter, so a caller can substitute it; this
    // one passes the platform's.
    swapTables(workingFolder, stagingFolder, fileNames, platform::renameFile);
}

} // namespace quelvane::intake

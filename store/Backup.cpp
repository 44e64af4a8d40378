#include "store/Backup.h"

#include "common/Error.h"
#include "common/hash/Sha256.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"
#include "store/BackupManifest.h"
#include "store/KeptItems.h"
#include "store/StoreFolders.h"

#include <chrono>
#include <map>
#include <system_error>

namespace quelvane::store {

namespace fs = std::filesystem;

namespace {

// Removes a backup left unfinished, unless it was completed.
class UnfinishedBackup {
public:
    explicit UnfinishedBackup(fs::path folder)
        : folder_(std::move(folder))
    {
    }
    ~UnfinishedBackup()
    {
        if (!complete_)
            platform::discardFolder(folder_);
    }
    UnfinishedBackup(const UnfinishedBackup&) = delete;
    UnfinishedBackup& operator=(const UnfinishedBackup&) = delete;
    void complete() { complete_ = true; }

private:
    fs::path folder_;
    bool complete_ = false;
};

// The working file into the backup as a file of its own (a copy, or a reflink where the file
// system offers one): never a second name of the working file, which the host may go on
// writing in place through a handle it opened before the swap. The digest is of the bytes the
// backup holds.
BackedUpFile keepFile(const fs::path& source, const fs::path& kept, const std::string& name)
{
    hash::Sha256 digest;
    // Flushed with the other copies once all are written, so that the disk writes them together.
    const std::uintmax_t size = platform::copyFile(
        source, kept, [&digest](std::string_view piece) { digest.update(piece); }, platform::Flush::Later);
    return {name, digest.finishHex(), size};
}

std::optional<Backup> readBackup(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_regular_file(folder / manifestName, error))
        return std::nullopt;
    std::string text;
    try {
        text = platform::readFile(folder / manifestName);
    } catch (const Error&) {
        return std::nullopt;
    }
    // The manifest is written whole or not at all: one that does not verify was damaged since.
    std::optional<Backup> backup = readManifest(text);
    if (!backup) {
        backup = readDamagedManifest(text);
        backup->damaged = true;
        if (backup->createdMs == 0)
            backup->createdMs = idTimeMs(platform::pathText(folder.filename())).value_or(0);
    }
    backup->id = platform::pathText(folder.filename());
    backup->folder = folder;
    return backup;
}

} // namespace

Backup makeBackup(const fs::path& store, const fs::path& workingFolder, const std::vector<std::string>& fileNames,
                  const BackupReason& reason)
{
    try {
        Backup backup;
        StoreFolder made = newIdFolder(store);
        backup.id = std::move(made.id);
        backup.folder = std::move(made.folder);
        backup.createdMs = made.createdMs;
        UnfinishedBackup unfinished(backup.folder);

        backup.workingFolder = platform::absolutePath(workingFolder);
        backup.restoring = reason.restoring;
        backup.centreRecord = reason.centreRecord;
        if (!reason.centreDocument.empty()) {
            backup.centreDocument = platform::absolutePath(reason.centreDocument);
            backup.centreDocumentSha256 = !reason.centreDocumentSha256.empty()
                ? reason.centreDocumentSha256
                : hash::sha256Hex(platform::readFile(reason.centreDocument));
        }
        // Every copy's bytes, then one flush of the folder for all their names, before the
        // manifest that says the backup is whole.
        for (const std::string& name : fileNames)
            backup.files.push_back(keepFile(workingFolder / name, backup.folder / name, name));
        for (const std::string& name : fileNames)
            platform::syncFileData(backup.folder / name);
        platform::syncFolder(backup.folder);
        platform::atomicWriteFile(backup.folder / manifestName, manifestText(backup));
        platform::syncFolder(store);
        unfinished.complete();
        return backup;
    } catch (const std::exception& failure) {
        throw Error("No se ha cambiado ninguna tabla, porque no se pudo hacer la copia de seguridad de las tablas "
                    "en "
                    + platform::pathText(store) + ": " + platform::errorMessage(failure));
    }
}

void discardBackup(const Backup& backup) noexcept
{
    // The manifest first: should the rest not all go, what stays is an unfinished backup, never
    // listed or restored, and pruned in time.
    std::error_code ignored;
    fs::remove(backup.folder / manifestName, ignored);
    platform::discardFolder(backup.folder);
}

std::vector<Backup> listBackups(const fs::path& store)
{
    return readShelf<Backup>(store, readBackup).items;
}

std::vector<Backup> listBackups(const fs::path& store, const fs::path& workingFolder)
{
    std::vector<Backup> backups = listBackups(store);
    std::erase_if(backups, [&](const Backup& backup) { return !sameFolder(backup.workingFolder, workingFolder); });
    return backups;
}

void pruneBackups(const fs::path& store, std::string_view spared)
{
    // Every folder of the store read once: the complete backups, newest first, and the others.
    const Shelf<Backup> shelf = readShelf<Backup>(store, readBackup);

    // The store holds the backups of a few working folders: each one's spelling and presence is
    // looked up once, not once per backup.
    struct FolderFacts {
        std::string absolute;
        bool exists = false;
    };
    std::map<fs::path, FolderFacts> facts;
    std::vector<KeptEntry> entries;
    for (const Backup& backup : shelf.items) {
        auto [known, added] = facts.try_emplace(backup.workingFolder);
        if (added) {
            std::error_code error;
            known->second.absolute = platform::pathText(platform::absolutePath(backup.workingFolder));
            known->second.exists = fs::is_directory(backup.workingFolder, error);
        }
        KeptEntry entry {backup.id, backup.folder, std::nullopt};
        if (!backup.damaged && known->second.exists)
            entry.origin = known->second.absolute;
        entries.push_back(std::move(entry));
    }
    discardFolders(beyondKept(entries, spared, keptBackups));

    // An unfinished backup is one that a run stopped writing (another run may be writing one
    // right now, hence the hour).
    discardFolders(abandoned(shelf.unread, spared, fs::file_time_type::clock::now() - std::chrono::hours(1)));
}

} // namespace quelvane::store

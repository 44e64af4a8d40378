/*
 * Creates and lists the id-named folders of a store of backups, and guards the store with a lock
 * file. newIdFolder names each new folder after a millisecond time later than that of any id
 * folder already there, plus a random suffix. idFolders finds those folders again by parsing their
 * names. UnfinishedFolders opens the store's lock file: a run that gets it exclusively first
 * deletes every id folder lacking the given manifest, and then each run holds the lock shared.
 */
#include "workfolder/StoreFolders.h"

#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/platform/RandomSuffix.h"
#include "workfolder/BackupManifest.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace quelvane::workfolder {

namespace fs = std::filesystem;

// Missing parents are created first, from the top down, and the recursion stops at a root, whose
// parent path is itself. A folder that another run creates meanwhile is accepted by the second
// is_directory check.
void ensureFolder(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return;
    if (folder.has_parent_path() && folder.parent_path() != folder)
        ensureFolder(folder.parent_path());
    if (!platform::createFolder(folder) && !fs::is_directory(folder, error))
        throw Error("No se pudo crear la carpeta " + platform::pathText(folder)
                    + ": ya hay un archivo con ese nombre.");
}

// An entry whose type cannot be read is passed by, and a store that cannot be listed yields an
// empty list rather than an error.
std::vector<fs::path> idFolders(const fs::path& store)
{
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(store, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && idTimeMs(platform::pathText(it->path().filename())))
            folders.push_back(it->path());
    }
    return folders;
}

StoreFolder newIdFolder(const fs::path& store)
{
    using namespace std::chrono;
    ensureFolder(store);
    StoreFolder made;
    made.createdMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Ids stay in order even when the clock goes back: with the clock at 1000 and a folder already
    // stamped 1005, the new one gets 1006.
    for (const fs::path& folder : idFolders(store))
        if (const auto earlier = idTimeMs(platform::pathText(folder.filename())); earlier && *earlier >= made.createdMs)
            made.createdMs = *earlier + 1;
    // createFolder returning false is taken as a clash of names, so a new suffix is drawn each
    // time, eleven tries in all before giving up.
    for (int attempt = 0;; ++attempt) {
        made.id = idTime(made.createdMs) + "-" + platform::randomSuffix(4);
        made.folder = store / made.id;
        if (platform::createFolder(made.folder))
            return made;
        if (attempt == 10)
            throw Error("No se pudo crear la carpeta " + platform::pathText(made.folder) + ": ya existe.");
    }
}

namespace {

// Hidden, and never an id: idFolders passes it by.
constexpr std::string_view storeLockName = ".quelvane-lock";

std::string storeLockFailure(const fs::path& file, const std::string& why)
{
    return "No se pudo bloquear el archivo " + platform::pathText(file) + " del almacén de copias: " + why + ".";
}

} // namespace

UnfinishedFolders::UnfinishedFolders(const fs::path& store, std::string_view manifestName)
{
    using Lock = platform::FileLock;
    ensureFolder(store);
    const fs::path file = store / storeLockName;
    if (lock_.open(file, Lock::Access::Create) != Lock::Opened::Yes)
        throw Error(storeLockFailure(file, lock_.failure()));
    // Only a run that finds no other holder deletes folders, so no run holding the lock shared can
    // be writing into a folder removed here.
    const Lock::Locked alone = lock_.tryLock(true);
    if (alone == Lock::Locked::Failed)
        throw Error(storeLockFailure(file, lock_.failure()));
    if (alone == Lock::Locked::Yes) {
        for (const fs::path& folder : idFolders(store)) {
            std::error_code error;
            // A folder whose manifest cannot be checked is kept.
            if (!fs::exists(folder / manifestName, error) && !error)
                platform::discardFolder(folder);
        }
        // Let go and taken again shared: a lock cannot be eased in place on every system.
        if (lock_.open(file, Lock::Access::Create) != Lock::Opened::Yes)
            throw Error(storeLockFailure(file, lock_.failure()));
    }
    // Refused only while another run tidies, which takes no longer than removing a few folders.
    for (int attempt = 0;; ++attempt) {
        const Lock::Locked shared = lock_.tryLock(false);
        if (shared == Lock::Locked::Yes)
            return;
        if (shared == Lock::Locked::Failed)
            throw Error(storeLockFailure(file, lock_.failure()));
        // 501 tries ten milliseconds apart, about five seconds, before giving up.
        if (attempt == 500)
            throw Error(storeLockFailure(file, "otro programa lo tiene bloqueado; vuelva a intentarlo"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace quelvane::workfolder

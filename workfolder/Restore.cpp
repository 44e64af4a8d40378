#include "workfolder/Restore.h"

#include "common/Error.h"
#include "common/hash/Sha256.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/text/Text.h"
#include "store/Backup.h"
#include "store/IntakeRecord.h"
#include "store/StoreFolders.h"
#include "workfolder/FolderHold.h"
#include "workfolder/TableSwap.h"
#include "workfolder/WorkingFiles.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace quelvane::workfolder {

namespace fs = std::filesystem;

using namespace store;

namespace {

std::string damagedManifest(const Backup& backup)
{
    return "La copia de seguridad " + backup.id + " está dañada: su lista de archivos, "
        + platform::pathText(backup.folder / manifestName) + ", no es la que se escribió; no se ha restaurado nada.";
}

Backup chosenBackup(const fs::path& store, const fs::path& workingFolder, std::string_view id)
{
    if (id.empty()) {
        // Undo means the newest intake: the backup that a restore made of what it replaced would
        // only undo that restore. A damaged backup on the way may be that very intake's: nothing
        // older is taken in its place without the user's say.
        const std::vector<Backup> backups = listBackups(store, workingFolder);
        const auto intake = std::find_if(backups.begin(), backups.end(), [](const Backup& backup) {
            return backup.damaged || backup.restoring.empty();
        });
        if (intake != backups.end() && intake->damaged)
            throw Error(damagedManifest(*intake)
                        + " Para restaurar una copia anterior, indique su identificador "
                          "(quelvane-cli backups las lista).");
        if (intake == backups.end())
            throw MissingInput("No hay ninguna copia de seguridad anterior a una carga en la carpeta de trabajo "
                               + platform::pathText(workingFolder) + " en " + platform::pathText(store) + ".");
        return *intake;
    }
    for (const Backup& backup : listBackups(store)) {
        if (backup.id != id)
            continue;
        if (backup.damaged)
            throw Error(damagedManifest(backup));
        if (!sameFolder(backup.workingFolder, workingFolder))
            throw Error("La copia de seguridad " + backup.id + " es de la carpeta de trabajo "
                            + platform::pathText(backup.workingFolder) + ", no de " + platform::pathText(workingFolder)
                            + ".",
                        Remedy::ChooseWorkingFolder);
        return backup;
    }
    std::error_code error;
    if (id.find_first_of("/\\:") == std::string_view::npos && id != "." && id != ".."
        && fs::is_directory(store / id, error))
        throw Error("La copia de seguridad " + std::string(id) + " de " + platform::pathText(store)
                    + " está incompleta o dañada: le falta la lista de sus archivos.");
    throw MissingInput("No existe la copia de seguridad " + std::string(id) + " en " + platform::pathText(store) + ".");
}

// The backup's files, checked against the digests taken when they were kept, into the staging
// folder: as copies, never as second names, since the host writes its tables in place and the
// backup must not change with them. A backup holds nothing but working files: anything else in
// its list is refused.
void stageFiles(const Backup& backup, const platform::ShownFolder& staging)
{
    std::set<std::string> intakeFiles;
    for (const std::string& name : intakeFileNames())
        intakeFiles.insert(name);
    for (const BackedUpFile& file : backup.files) {
        if (!intakeFiles.contains(text::upperAscii(file.name)))
            throw Error("La copia de seguridad " + backup.id + " no se puede restaurar: su lista nombra el archivo "
                        + file.name + ", que no es de las tablas de trabajo.");
        std::error_code error;
        if (!fs::is_regular_file(backup.folder / file.name, error))
            throw Error("La copia de seguridad " + backup.id + " está dañada: le falta el archivo " + file.name
                        + "; no se ha restaurado nada.");
        const std::string bytes = platform::readFile(backup.folder / file.name);
        if (bytes.size() != file.size || hash::sha256Hex(bytes) != file.sha256)
            throw Error("La copia de seguridad " + backup.id + " está dañada: su archivo " + file.name
                        + " ya no es el que se copió; no se ha restaurado nada.");
        const fs::path staged = staging.path() / file.name;
        platform::atomicWriteFile(staged, bytes, platform::Flush::Now, staging.shown(staged));
    }
}

// The backup's files under their own names, and every other file that an intake writes, to be
// removed.
std::vector<std::string> filesToSwap(const Backup& backup)
{
    std::vector<std::string> names;
    std::set<std::string> covered;
    for (const BackedUpFile& file : backup.files) {
        names.push_back(file.name);
        covered.insert(text::upperAscii(file.name));
    }
    for (const std::string& name : intakeFileNames())
        if (!covered.contains(name))
            names.push_back(name);
    return names;
}

} // namespace

RestoreResult restoreBackup(const Store& store, const fs::path& workingFolder, std::string_view id)
{
    const fs::path backups = store.backups();
    requireWorkingFolder(workingFolder);
    const FolderHold hold(workingFolder, FolderHold::Purpose::Replace);
    RestoreResult result;
    result.recovered = hold.recovered();
    result.restored = chosenBackup(backups, workingFolder, id);

    const ScratchFolder staging(workingFolder, restoreStagingPrefix, newFileMark);
    endingWith("", [&] { stageFiles(result.restored, staging.shown()); });
    const std::vector<std::string> names = filesToSwap(result.restored);
    const std::vector<std::string> replaced = filesToReplace(workingFolder, names);
    checkNotInUse(workingFolder, replaced);
    // The intake record goes with the tables both ways: the one of the tables now in place into
    // the new backup, and the one kept with the restored backup back with its tables.
    const std::optional<std::string> recordNow = currentIntakeRecordText(store, workingFolder);
    result.previous = makeBackup(backups, workingFolder, replaced,
                                 BackupReason {.centreDocument = {},
                                               .centreDocumentSha256 = {},
                                               .restoring = result.restored.id,
                                               .centreRecord = recordNow});
    std::vector<StagedFile> staged;
    for (const BackedUpFile& file : result.restored.files)
        staged.push_back({file.name, file.size, file.sha256, std::nullopt});

    try {
        swapTables(workingFolder, staging.shown(), names,
                   SwapIn {.staged = staged,
                           .owner = SwapOwner {"restore", result.previous.id, result.previous.folder},
                           .centre = CentreRecordChange {store.root(), recordNow, result.restored.centreRecord}});
    } catch (...) {
        if (!swapPending(workingFolder))
            discardBackup(result.previous);
        throw;
    }
    pruneBackups(backups, result.restored.id);
    return result;
}

} // namespace quelvane::workfolder

#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/dbase/Table.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"
#include "common/text/Text.h"
#include "intake/Check.h"
#include "intake/IntakeSteps.h"
#include "intake/TableDifference.h"
#include "intake/ValueErrors.h"
#include "store/Backup.h"
#include "store/RecoveryNote.h"
#include "workfolder/FolderHold.h"
#include "workfolder/SwapRecord.h"
#include "workfolder/TableSwap.h"
#include "workfolder/WorkingFiles.h"

#include <system_error>

namespace quelvane::intake {

namespace fs = std::filesystem;
using namespace store;
using namespace workfolder;

namespace {

// The scratch folder goes where the working folder is not, so that not even a hidden folder
// appears in it while the dry run works.
fs::path scratchParent()
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error)
        throw Error("No se encontró la carpeta temporal del sistema para la prueba: " + platform::systemErrorText(error)
                    + ".");
    return temporary;
}

// What would stop the real run before it replaced anything, short of a failure to write: a
// backup store that is, or lies below, a file.
void checkBackupStore(const Store& store)
{
    const fs::path backups = store.backups();
    std::error_code error;
    fs::path existing = backups;
    while (!fs::exists(existing, error) && existing.has_parent_path() && existing.parent_path() != existing)
        existing = existing.parent_path();
    if (fs::exists(existing, error) && !fs::is_directory(existing, error))
        throw Error("La carga no se podría hacer: las copias de seguridad de las tablas irían a "
                    + platform::pathText(backups) + ", pero " + platform::pathText(existing)
                    + " es un archivo y no una carpeta.");
}

// The newest backup of the folder tells whether the swap that followed it had to be finished or
// undone by a later run.
std::string lastRecovery(const Store& store, const fs::path& workingFolder)
{
    try {
        const std::vector<Backup> backups = listBackups(store.backups(), workingFolder);
        if (backups.empty())
            return {};
        const std::optional<RecoveryNote> note = readRecoveryNote(backups.front().folder);
        if (!note)
            return {};
        std::string text = describe(*note, !backups.front().restoring.empty());
        text[0] = 'L';
        return text + " (copia de seguridad " + backups.front().id + ").";
    } catch (const Error&) {
        return {};
    }
}

} // namespace

CheckReport checkIntake(const Store& store, const fs::path& centreDocument, const fs::path& workingFolder)
{
    const xml::Document document = loadCentreDocument(centreDocument);
    requireWorkingFolder(workingFolder);
    const FolderHold hold(workingFolder, FolderHold::Purpose::Inspect);

    const ScratchFolder scratch(scratchParent(), "quelvane-check-");
    CheckReport report;
    try {
        report.summary = buildTables(document, scratch.path());
    } catch (const BadValues& bad) {
        // The dry run is where the staff see every value to mend, not only the first.
        throw Error(bad.listing());
    }
    report.workingFolder = workingFolder;
    report.swapPending = hold.pending();
    report.lastRecovery = lastRecovery(store, workingFolder);

    const std::vector<std::string> replaced = filesToReplace(workingFolder, intakeFileNames());
    checkNotInUse(workingFolder, replaced);
    checkBackupStore(store);

    for (std::string_view table : tables::builtTables) {
        const std::string dbf = std::string(table) + ".DBF";
        fs::path current;
        for (const std::string& name : replaced)
            if (text::upperAscii(name) == dbf)
                current = workingFolder / name;
        report.tables.push_back(
            compareTables(table, tables::keyFields(table), current, dbase::tableFile(scratch.path(), table)));
    }
    for (const std::string& name : replaced) {
        std::error_code error;
        if (!fs::exists(scratch.path() / text::upperAscii(name), error))
            report.deletedFiles.push_back(name);
    }
    return report;
}

} // namespace quelvane::intake

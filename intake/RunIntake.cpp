#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/centre/CentreRoot.h"
#include "common/dbase/Table.h"
#include "common/hash/Sha256.h"
#include "common/platform/Allocator.h"
#include "common/platform/Files.h"
#include "common/platform/MissingInputText.h"
#include "common/platform/PathText.h"
#include "common/text/Text.h"
#include "common/xml/AttributeValue.h"
#include "common/xml/Document.h"
#include "intake/Intake.h"
#include "intake/IntakeContext.h"
#include "intake/IntakeSteps.h"
#include "intake/ValueErrors.h"
#include "store/Backup.h"
#include "store/BackupReport.h"
#include "store/IntakeRecord.h"
#include "workfolder/FolderHold.h"
#include "workfolder/TableSwap.h"
#include "workfolder/WorkingFiles.h"

#include <chrono>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace quelvane::intake {

namespace fs = std::filesystem;
using namespace store;
using namespace workfolder;

namespace {

// The counts the loaders noted as they closed their tables; a table without one is opened and
// counted.
std::vector<TableRows> countRows(const platform::ShownFolder& folder, const std::map<std::string, int>& noted)
{
    std::vector<TableRows> counted;
    for (std::string_view name : tables::builtTables) {
        const auto found = noted.find(std::string(name));
        if (found != noted.end()) {
            counted.push_back({std::string(name), found->second});
            continue;
        }
        dbase::Table table = dbase::Table::open(dbase::tableFile(folder.path(), name), platform::Flush::Now, folder);
        counted.push_back({std::string(name), static_cast<int>(table.recordCount())});
        table.close();
    }
    return counted;
}

} // namespace

xml::Document loadCentreDocument(const fs::path& file, const std::function<void(std::string_view)>& seen)
{
    if (const auto detail = platform::missingFileDetail(file, "el documento del centro"))
        throw MissingInput(std::string(platform::intakeInputMissing), *detail);
    platform::useLargePagesFor(file);
    xml::Document document = xml::Document::loadForReading(file, seen);
    centre::centreRoot(document, file);
    return document;
}

IntakeSummary buildTables(const xml::Document& document, const platform::ShownFolder& folder)
{
    IntakeSummary summary;
    IntakeContext context(document, folder, summary);
    dbase::Table asignomt = CargarMaterias(context);
    CargarTiposActividad(context, asignomt);
    CargarProfesores(context);
    CargarAulas(context);
    CargarGrupos(context);
    CargarSesiones(context);
    CargarMateriasGrupo(context);
    if (!context.valueErrors.empty())
        throw BadValues(std::move(context.valueErrors));
    summary.tables = countRows(folder, context.rowCounts);
    return summary;
}

// Every file the loaders built, each of which must still be there.
void flushTables(const platform::ShownFolder& folder, const std::vector<StagedFile>& staged)
{
    for (const StagedFile& file : staged)
        platform::syncFileData(folder.path() / file.name, folder.shown(folder.path() / file.name));
}

IntakeSummary runIntake(const Store& store, const fs::path& centreDocument, const fs::path& workingFolder)
{
    // Everything that can be found wrong with the document is found before any table is touched.
    // The backup names the document by the digest of the very bytes parsed, taken as they are read.
    hash::Sha256 digest;
    const xml::Document document
        = loadCentreDocument(centreDocument, [&digest](std::string_view piece) { digest.update(piece); });
    const std::string documentSha256 = digest.finishHex();
    requireWorkingFolder(workingFolder);
    const FolderHold hold(workingFolder, FolderHold::Purpose::Replace);

    // The tables are built in a hidden folder, which messages name as the working folder; until
    // the swap, a failure leaves the working folder as it was, and says so.
    const std::string untouched
        = "No se ha cambiado nada en la carpeta de trabajo «" + platform::pathText(workingFolder) + "».";
    const ScratchFolder staging
        = endingWith(untouched, [&] { return ScratchFolder(workingFolder, intakeStagingPrefix, newFileMark); });
    IntakeSummary summary = endingWith(untouched, [&] { return buildTables(document, staging.shown()); });
    summary.recovered = hold.recovered();
    // What the loaders built, as they left it: the swap brings in exactly these files, and a table
    // that another program took from the staging folder meanwhile stops the run.
    const std::vector<StagedFile> staged
        = endingWith(untouched, [&] { return stagedFiles(staging.shown(), intakeFileNames(), builtFileNames()); });

    // The backup holds exactly what the swap will replace or remove; a table that another program
    // holds stops the run before a backup is made of it.
    const std::vector<std::string> names = intakeFileNames();
    const std::vector<std::string> replaced = filesToReplace(workingFolder, names);
    checkNotInUse(workingFolder, replaced);
    const fs::path backups = store.backups();
    // The record of the tables in place now goes with them into the backup and, through the swap,
    // gives way to this document's record exactly when these tables give way to the new ones.
    const std::optional<std::string> recordBefore = currentIntakeRecordText(store, workingFolder);
    const Backup backup = makeBackup(backups, workingFolder, replaced,
                                     BackupReason {.centreDocument = centreDocument,
                                                   .centreDocumentSha256 = documentSha256,
                                                   .restoring = {},
                                                   .centreRecord = recordBefore});
    const std::string recordAfter = intakeRecordText(IntakeRecord {
        .workingFolder = workingFolder,
        .centreDocument = centreDocument,
        .centreDocumentSha256 = documentSha256,
        .codigo = text::toUtf8(xml::attributeValue(document.documentElement(), "Codigo")),
        .loadedMs
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count()});

    try {
        // The new tables on disk before the swap puts them in place; flushed last, the disk has
        // had the backup's time to write them.
        endingWith(untouched, [&] { flushTables(staging.shown(), staged); });
        swapTables(workingFolder, staging.shown(), names,
                   SwapIn {.staged = staged,
                           .owner = SwapOwner {"intake", backup.id, backup.folder},
                           .centre = CentreRecordChange {store.root(), recordBefore, recordAfter}});
    } catch (...) {
        // A swap left for the next run to finish or undo keeps its backup.
        if (!swapPending(workingFolder))
            discardBackup(backup);
        throw;
    }
    pruneBackups(backups, backup.id);
    summary.backup = BackupNote {.id = backup.id,
                                 .folder = backup.folder,
                                 .workingFolder = backup.workingFolder,
                                 .report = backup.folder / reportName};
    if (keepReport(backup.folder, describe(summary)).empty())
        summary.backup->report.clear();
    return summary;
}

} // namespace quelvane::intake

/*
 * Implements the backups command: it lists the backups kept for the working folder in both a
 * Spanish text and a JSON object, both built from the same list and folder state. Before anything
 * is printed, the folder's state is read, so the output can first note a run under way or a swap
 * left half done. reportOutcome prints the one output that the command line asks for and turns
 * anything thrown into a failure report.
 */
#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "common/platform/PathText.h"
#include "common/text/Json.h"
#include "store/Backup.h"
#include "store/BackupReport.h"
#include "store/BackupText.h"
#include "store/RecoveryNote.h"
#include "workfolder/FolderLock.h"
#include "workfolder/SwapRecord.h"

namespace quelvane::cli {

namespace {

// What a run in the folder is doing: one under way now, or one that stopped with its swap half done.
struct FolderState {
    bool runUnderWay = false;
    bool swapPending = false;
};

FolderState folderState(const std::filesystem::path& folder)
{
    // A pending swap is only looked for when no run is under way, so the two flags are never both
    // true.
    const bool underWay = workfolder::replacingRunUnderWay(folder);
    return {underWay, !underWay && workfolder::swapPending(folder)};
}

std::string listed(const std::vector<store::Backup>& backups, const std::filesystem::path& folder,
                   const std::filesystem::path& store, const FolderState& state)
{
    std::string pending;
    // A run under way takes precedence over a pending swap, and that notice is put before the list
    // or before the no-backups line.
    if (state.runUnderWay)
        pending = "Una carga o restauración está en marcha en la carpeta de trabajo «" + platform::pathText(folder)
            + "»; la copia de seguridad que hace aparecerá en esta lista cuando termine.\n";
    else if (state.swapPending)
        pending = workfolder::pendingSwapText(folder) + "\n";
    // Even with no backups, the pending notice still comes first.
    if (backups.empty())
        return pending + "No hay copias de seguridad de la carpeta de trabajo " + platform::pathText(folder) + " en "
            + platform::pathText(store) + ".\n";
    std::string out = pending + "Copias de seguridad de la carpeta de trabajo " + platform::pathText(folder)
        + ", la más reciente primero:\n";
    for (const store::Backup& backup : backups) {
        out += backup.id + "  " + store::localTimeText(backup) + "\n";
        // A damaged backup gets a single line and none of the details that follow, since it cannot
        // be restored.
        if (backup.damaged) {
            out += "  dañada: su lista de archivos no es la que se escribió; no se puede restaurar\n";
            continue;
        }
        // A non-empty restoring names the backup whose restore this copy came before. Otherwise
        // the copy was taken before a load of the centre document.
        if (!backup.restoring.empty())
            out += "  copia anterior a la restauración de la copia " + backup.restoring + "\n";
        else
            out += "  copia anterior a la carga de " + platform::pathText(backup.centreDocument) + "\n";
        out += "  tablas guardadas: " + store::tablesText(backup) + "\n";
        // A recovery line only appears when the backup's folder holds a note.
        if (const auto note = store::readRecoveryNote(backup.folder))
            out += "  " + store::describe(*note, !backup.restoring.empty()) + "\n";
        if (const std::filesystem::path report = store::reportOf(backup); !report.empty())
            out += "  informe de la carga: " + platform::pathText(report) + "\n";
    }
    return out;
}

std::string listedJson(const std::vector<store::Backup>& backups, const std::filesystem::path& folder,
                       const std::filesystem::path& store, const FolderState& state)
{
    text::JsonWriter json;
    json.beginObject();
    json.key("workdir").string(platform::pathText(folder));
    json.key("store").string(platform::pathText(store));
    // Both flags are always written, even when false, so the JSON has the same keys every time.
    json.key("swapPending").boolean(state.swapPending);
    json.key("runUnderWay").boolean(state.runUnderWay);
    json.key("backups").beginArray();
    for (const store::Backup& backup : backups)
        json.raw(store::backupJson(backup));
    json.endArray();
    json.endObject();
    return json.text();
}

} // namespace

int backupsCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        const std::filesystem::path folder = workingFolder(line);
        const std::filesystem::path store = line.store.backups();
        const std::vector<store::Backup> backups = store::listBackups(store, folder);
        const FolderState state = folderState(folder);
        // Both outputs are built here, and the warnings list is left empty.
        return CommandOutput {listed(backups, folder, store, state), listedJson(backups, folder, store, state), {}};
    });
}

} // namespace quelvane::cli

#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "common/platform/ApplicationData.h"
#include "common/platform/PathText.h"
#include "common/text/Json.h"
#include "workfolder/Backup.h"
#include "workfolder/BackupReport.h"
#include "workfolder/BackupText.h"
#include "workfolder/SwapRecord.h"

namespace quelvane::cli {

namespace {

std::string listed(const std::vector<workfolder::Backup>& backups, const std::filesystem::path& folder,
                   const std::filesystem::path& store)
{
    const std::string pending
        = workfolder::swapPending(folder) ? workfolder::pendingSwapText(folder) + "\n" : std::string();
    if (backups.empty())
        return pending + "No hay copias de seguridad de la carpeta de trabajo " + platform::pathText(folder) + " en "
            + platform::pathText(store) + ".\n";
    std::string out = pending + "Copias de seguridad de la carpeta de trabajo " + platform::pathText(folder)
        + ", la más reciente primero:\n";
    for (const workfolder::Backup& backup : backups) {
        out += backup.id + "  " + workfolder::localTimeText(backup) + "\n";
        if (backup.damaged) {
            out += "  dañada: su lista de archivos no es la que se escribió; no se puede restaurar\n";
            continue;
        }
        if (!backup.restoring.empty())
            out += "  copia anterior a la restauración de la copia " + backup.restoring + "\n";
        else
            out += "  copia anterior a la carga de " + platform::pathText(backup.centreDocument) + "\n";
        out += "  tablas guardadas: " + workfolder::tablesText(backup) + "\n";
        if (const auto note = workfolder::readRecoveryNote(backup.folder))
            out += "  " + workfolder::describe(*note, !backup.restoring.empty()) + "\n";
        if (const std::filesystem::path report = workfolder::reportOf(backup); !report.empty())
            out += "  informe de la carga: " + platform::pathText(report) + "\n";
    }
    return out;
}

std::string listedJson(const std::vector<workfolder::Backup>& backups, const std::filesystem::path& folder,
                       const std::filesystem::path& store)
{
    text::JsonWriter json;
    json.beginObject();
    json.key("workdir").string(platform::pathText(folder));
    json.key("store").string(platform::pathText(store));
    json.key("swapPending").boolean(workfolder::swapPending(folder));
    json.key("backups").beginArray();
    for (const workfolder::Backup& backup : backups)
        json.raw(workfolder::backupJson(backup));
    json.endArray();
    json.endObject();
    return json.text();
}

} // namespace

int backupsCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        const std::filesystem::path folder = workingFolder(line);
        const std::filesystem::path store = platform::backupFolder();
        const std::vector<workfolder::Backup> backups = workfolder::listBackups(store, folder);
        return CommandOutput {listed(backups, folder, store), listedJson(backups, folder, store), {}};
    });
}

} // namespace quelvane::cli

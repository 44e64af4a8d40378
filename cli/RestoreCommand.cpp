/*
 * Implements the restore command: it puts a backup back into the working folder (the newest one
 * when no id is given) and reports what changed. The result holds both the restored backup and the
 * backup taken of the files just before. Their file lists are compared to name the files that came
 * back and those that were removed. The text ends with the exact command that would undo the
 * restore.
 */
#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "common/platform/PathText.h"
#include "common/platform/Shell.h"
#include "common/text/Json.h"
#include "common/text/Text.h"
#include "store/BackupText.h"
#include "workfolder/Restore.h"

#include <set>

namespace quelvane::cli {

namespace {

std::vector<std::string> names(const store::Backup& backup)
{
    std::vector<std::string> out;
    for (const store::BackedUpFile& file : backup.files)
        out.push_back(file.name);
    return out;
}

// The files that were there before the restore and that the restored backup does not have.
std::vector<std::string> removedFiles(const workfolder::RestoreResult& result)
{
    // Names are compared upper-cased, so "prof.dbf" and "PROF.DBF" count as the same file. For
    // example, previous {A.DBF, B.DBF} and restored {a.dbf} give removed {B.DBF}, spelled as it
    // was before.
    std::set<std::string> restored;
    for (const std::string& name : names(result.restored))
        restored.insert(text::upperAscii(name));
    std::vector<std::string> removed;
    for (const std::string& name : names(result.previous))
        if (!restored.contains(text::upperAscii(name)))
            removed.push_back(name);
    return removed;
}

std::string joined(const std::vector<std::string>& values)
{
    std::string out;
    for (const std::string& value : values)
        out += (out.empty() ? "" : ", ") + value;
    // An empty list reads as the Spanish word for none.
    return out.empty() ? std::string("ninguno") : out;
}

std::string described(const workfolder::RestoreResult& result)
{
    const store::Backup& restored = result.restored;
    // The recovered text, when there is any, comes first on a line of its own.
    std::string out = result.recovered.empty() ? std::string() : result.recovered + "\n";
    out += "Restaurada la copia de seguridad " + restored.id + " (" + store::localTimeText(restored);
    // A backup taken before a restore has no centre document, and then this part is left out.
    if (!restored.centreDocument.empty())
        out += ", anterior a la carga de " + platform::pathText(restored.centreDocument);
    out += ") en la carpeta de trabajo " + platform::pathText(restored.workingFolder) + ".\n";
    out += "Archivos devueltos: " + joined(names(restored)) + "\n";
    out += "Archivos quitados: " + joined(removedFiles(result)) + "\n";
    // The folder is quoted for the shell, so a path with spaces can be pasted back as it stands.
    out += "Los archivos de antes de restaurar están en la copia " + result.previous.id
        + "; para volver a ellos: quelvane-cli restore " + result.previous.id + " --workdir "
        + platform::shellQuoted(platform::pathText(restored.workingFolder)) + "\n";
    return out;
}

} // namespace

int restoreCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        const workfolder::RestoreResult result
            = workfolder::restoreBackup(line.store, workingFolder(line), line.backupId);
        text::JsonWriter json;
        json.beginObject();
        // Both backups use the same object shape as the backups command.
        json.key("restored").raw(store::backupJson(result.restored));
        json.key("previous").raw(store::backupJson(result.previous));
        json.key("restoredFiles").strings(names(result.restored));
        json.key("removedFiles").strings(removedFiles(result));
        json.key("recovered").stringOrNull(result.recovered);
        json.endObject();
        return CommandOutput {described(result), json.text(), {}};
    });
}

} // namespace quelvane::cli

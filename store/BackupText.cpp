/*
 * Turns a Backup into the texts that listings show: a regional local time, the names of its
 * tables, and a JSON object. The JSON also carries the report path and the recovery note, both
 * read from the backup's folder at the time of the call.
 */
#include "store/BackupText.h"

#include "common/platform/PathText.h"
#include "common/platform/RegionalTime.h"
#include "common/text/Json.h"
#include "common/text/Text.h"
#include "store/BackupManifest.h"
#include "store/BackupReport.h"
#include "store/RecoveryNote.h"
#include "store/StoreFolders.h"

#include <ctime>
#include <optional>

namespace quelvane::store {

std::string localTimeText(const Backup& backup)
{
    // Milliseconds become whole seconds by integer division, so the fraction of a second is
    // dropped.
    return platform::regionalDateTime(static_cast<std::time_t>(backup.createdMs / 1000));
}

std::string tablesText(const Backup& backup)
{
    std::string out;
    for (const BackedUpFile& file : backup.files) {
        const std::filesystem::path name(file.name);
        // The extension is upper-cased first, so "proft.dbf" counts as well and gives "proft";
        // files of any other extension are passed over.
        if (text::upperAscii(platform::pathText(name.extension())) == ".DBF")
            out += (out.empty() ? "" : ", ") + platform::pathText(name.stem());
    }
    return out.empty() ? std::string("ninguna") : out;
}

namespace {

// What became of the swap that followed the backup, when a later run had to finish or undo it.
void writeRecovery(text::JsonWriter& json, const Backup& backup)
{
    // A missing or unreadable note gives JSON null, so "recovery" is present in every object.
    const std::optional<RecoveryNote> note = readRecoveryNote(backup.folder);
    if (!note) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("completed").boolean(note->completed);
    json.key("time").string(isoUtcTime(note->whenMs));
    // A backup that carries a restoring id was made before a restore, which picks the restore
    // wording of describe.
    json.key("text").string(describe(*note, !backup.restoring.empty()));
    json.endObject();
}

} // namespace

std::string backupJson(const Backup& backup)
{
    std::vector<std::string> files;
    for (const BackedUpFile& file : backup.files)
        files.push_back(file.name);
    text::JsonWriter json;
    json.beginObject();
    json.key("id").string(backup.id);
    json.key("time").string(isoUtcTime(backup.createdMs));
    json.key("folder").string(platform::pathText(backup.folder));
    json.key("workdir").string(platform::pathText(backup.workingFolder));
    json.key("centreDocument").stringOrNull(platform::pathText(backup.centreDocument));
    json.key("centreDocumentSha256").stringOrNull(backup.centreDocumentSha256);
    json.key("restoring").stringOrNull(backup.restoring);
    json.key("files").strings(files);
    json.key("report").stringOrNull(platform::pathText(reportOf(backup)));
    writeRecovery(json.key("recovery"), backup);
    json.key("damaged").boolean(backup.damaged);
    json.endObject();
    return json.text();
}

} // namespace quelvane::store

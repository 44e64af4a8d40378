/*
 * Turns a Backup into text for people and into one JSON object for listings. localTimeText and
 * tablesText give the creation time in regional form and the names of the backed-up tables.
 * backupJson gathers the backup's id, UTC time, folders, centre document and its digest, restore
 * target, file names, report path, recovery note and damaged flag. recoveryJson reads the backup
 * folder's recovery note on each call, so every backupJson call reads that note again.
 */
#include "workfolder/BackupText.h"

#include "common/platform/PathText.h"
#include "common/platform/RegionalTime.h"
#include "common/text/Json.h"
#include "workfolder/BackupManifest.h"
#include "workfolder/BackupReport.h"
#include "workfolder/SwapRecord.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>

namespace quelvane::workfolder {

using platform::pathText;
using text::jsonString;

std::string localTimeText(const Backup& backup)
{
    // createdMs is in milliseconds; the integer division drops them, so 1714558923123 becomes the
    // second 1714558923.
    return platform::regionalDateTime(static_cast<std::time_t>(backup.createdMs / 1000));
}

std::string tablesText(const Backup& backup)
{
    std::string out;
    for (const BackedUpFile& file : backup.files) {
        const std::filesystem::path name(file.name);
        std::string extension = platform::pathText(name.extension());
        // Upper-casing the extension lets ".dbf", ".Dbf" and ".DBF" all match. The cast to
        // unsigned char keeps bytes above 127 valid for toupper.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // Only .DBF files count, listed by stem with ", " between them: "ALUMNOS.dbf" and
        // "GRUPOS.DBF" give "ALUMNOS, GRUPOS".
        if (extension == ".DBF")
            out += (out.empty() ? "" : ", ") + platform::pathText(name.stem());
    }
    // An empty file list, or one without any .DBF file, reads "ninguna".
    return out.empty() ? std::string("ninguna") : out;
}

namespace {

// What became of the swap that followed the backup, when a later run had to finish or undo it.
std::string recoveryJson(const Backup& backup)
{
    const std::optional<RecoveryNote> note = readRecoveryNote(backup.folder);
    // A backup whose swap no later run had to finish or undo shows "recovery":null.
    if (!note)
        return "null";
    return std::string("{\"completed\":") + (note->completed ? "true" : "false")
        + ",\"time\":" + jsonString(isoUtcTime(note->whenMs))
        + ",\"text\":" + jsonString(describe(*note, !backup.restoring.empty())) + "}";
}

} // namespace

std::string backupJson(const Backup& backup)
{
    std::string files = "[";
    for (std::size_t i = 0; i < backup.files.size(); ++i)
        files += (i ? "," : "") + jsonString(backup.files[i].name);
    files += "]";
    // An empty report path is written as JSON null rather than as an empty string.
    const std::filesystem::path report = reportOf(backup);
    return "{\"id\":" + jsonString(backup.id) + ",\"time\":" + jsonString(isoUtcTime(backup.createdMs)) + ",\"folder\":"
        + jsonString(pathText(backup.folder)) + ",\"workdir\":" + jsonString(pathText(backup.workingFolder))
        + ",\"centreDocument\":" + text::jsonStringOrNull(pathText(backup.centreDocument))
        + ",\"centreDocumentSha256\":" + text::jsonStringOrNull(backup.centreDocumentSha256)
        + ",\"restoring\":" + text::jsonStringOrNull(backup.restoring) + ",\"files\":" + files
        + ",\"report\":" + (report.empty() ? std::string("null") : jsonString(pathText(report)))
        + ",\"recovery\":" + recoveryJson(backup) + ",\"damaged\":" + (backup.damaged ? "true" : "false") + "}";
}

} // namespace quelvane::workfolder

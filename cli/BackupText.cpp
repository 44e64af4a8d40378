/*
 * Turns one backup record into the forms that the backups and restore commands show: its local
 * date and time, the names of the tables whose .DBF files it holds, and one JSON object. The JSON
 * object is built as text by concatenation, with each string passed through jsonString, and it
 * also carries the backup's report path and its recovery note. That note is asked for from the
 * backup's folder on every call.
 */
#include "cli/BackupText.h"

#include "common/platform/PathText.h"
#include "common/platform/RegionalTime.h"
#include "common/text/Json.h"
#include "intake/BackupManifest.h"
#include "intake/BackupReport.h"
#include "intake/SwapRecord.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>

namespace quelvane::cli {

using text::jsonString;

std::string pathText(const std::filesystem::path& path)
{
    // u8string gives the path as UTF-8, and its bytes are copied one for one, so non-ASCII names
    // stay UTF-8 whatever the host's narrow encoding is.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string localTimeText(const intake::Backup& backup)
{
    // createdMs is in milliseconds, and integer division drops the remainder: 12999 ms becomes 12
    // s.
    return platform::regionalDateTime(static_cast<std::time_t>(backup.createdMs / 1000));
}

std::string tablesText(const intake::Backup& backup)
{
    std::string out;
    for (const intake::BackedUpFile& file : backup.files) {
        const std::filesystem::path name(file.name);
        // The extension is upper-cased before it is compared, so "prof.dbf" and "PROF.Dbf" both
        // count. The stem keeps its own case. Going through unsigned char keeps toupper defined
        // for bytes above 127.
        std::string extension = platform::pathText(name.extension());
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (extension == ".DBF")
            out += (out.empty() ? "" : ", ") + platform::pathText(name.stem());
    }
    // With no .DBF file among the backup's files, the Spanish word for none is shown instead of an
    // empty string.
    return out.empty() ? std::string("ninguna") : out;
}

namespace {

// What became of the swap that followed the backup, when a later run had to finish or undo it.
std::string recoveryJson(const intake::Backup& backup)
{
    const std::optional<intake::RecoveryNote> note = intake::readRecoveryNote(backup.folder);
    // Without a note the key still appears, with the value null.
    if (!note)
        return "null";
    // describe is told whether the backup was taken before a restore (restoring is set) or before
    // a load.
    return std::string("{\"completed\":") + (note->completed ? "true" : "false")
        + ",\"time\":" + jsonString(intake::isoUtcTime(note->whenMs))
        + ",\"text\":" + jsonString(intake::describe(*note, !backup.restoring.empty())) + "}";
}

} // namespace

std::string backupJson(const intake::Backup& backup)
{
    // The array is written by hand, with a comma before every name but the first.
    std::string files = "[";
    for (std::size_t i = 0; i < backup.files.size(); ++i)
        files += (i ? "," : "") + jsonString(backup.files[i].name);
    files += "]";
    const std::filesystem::path report = intake::reportOf(backup);
    // Besides the fields that the header lists, the object ends with report (null when reportOf
    // gives an empty path), recovery and damaged.
    return "{\"id\":" + jsonString(backup.id) + ",\"time\":" + jsonString(intake::isoUtcTime(backup.createdMs))
        + ",\"folder\":" + jsonString(pathText(backup.folder))
        + ",\"workdir\":" + jsonString(pathText(backup.workingFolder))
        + ",\"centreDocument\":" + text::jsonStringOrNull(pathText(backup.centreDocument))
        + ",\"centreDocumentSha256\":" + text::jsonStringOrNull(backup.centreDocumentSha256)
        + ",\"restoring\":" + text::jsonStringOrNull(backup.restoring) + ",\"files\":" + files
        + ",\"report\":" + (report.empty() ? std::string("null") : jsonString(pathText(report)))
        + ",\"recovery\":" + recoveryJson(backup) + ",\"damaged\":" + (backup.damaged ? "true" : "false") + "}";
}

} // namespace quelvane::cli

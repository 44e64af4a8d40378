/*
 * Keeps one record per working folder in the store's "intake-records" folder, as checked key=value
 * text. recordIntake writes the record whole through atomicWriteFile and, when a step fails,
 * removes the older one. readIntakeRecord gives a reading with no record when there is no file. It
 * marks the reading damaged when the text fails its check, lacks a key, names another folder or
 * holds a time it cannot parse. forgetIntake removes the file, and none of its errors reach the
 * caller.
 */
#include "workfolder/IntakeRecord.h"

#include "common/Error.h"
#include "common/hash/Sha256.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/text/CheckedText.h"
#include "workfolder/Backup.h"
#include "workfolder/BackupManifest.h"

#include <system_error>
#include <vector>

namespace quelvane::workfolder {

namespace fs = std::filesystem;

namespace {

// Reading needs all five keys: the size check below refuses a record with fewer.
const std::vector<std::string_view> recordKeys
    = {"workdir", "centreDocument", "centreDocumentSha256", "codigo", "time"};

// Named by a digest of the folder's path: any path makes a plain file name.
fs::path recordFile(const fs::path& store, const fs::path& workingFolder)
{
    // The name is the first 32 hex digits of the SHA-256 of the folder's absolute path, plus
    // ".txt". A relative and an absolute spelling of the same folder therefore share one record.
    return store / "intake-records"
        / (hash::sha256Hex(platform::pathText(platform::absolutePath(workingFolder))).substr(0, 32) + ".txt");
}

// "2024-05-01T10:22:03.123Z", as isoUtcTime writes it, back to milliseconds.
std::optional<std::int64_t> isoUtcTimeMs(const std::string& text)
{
    // Only the length and the separators at fixed places are checked here; idTimeMs checks the
    // digits. "2024-05-01T10:22:03.123Z" is rebuilt as "20240501-102203-123".
    if (text.size() != 24 || text[4] != '-' || text[10] != 'T' || text[19] != '.' || text[23] != 'Z')
        return std::nullopt;
    return idTimeMs(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) + "-" + text.substr(11, 2)
                    + text.substr(14, 2) + text.substr(17, 2) + "-" + text.substr(20, 3));
}

} // namespace

void recordIntake(const fs::path& store, const IntakeRecord& record) noexcept
{
    // The file is declared outside the try so the catch can tell whether the record's name was
    // worked out before the failure.
    fs::path file;
    try {
        file = recordFile(store, record.workingFolder);
        std::error_code error;
        // The error_code form of is_directory does not throw, so an error during the check also
        // leads to creating the folder.
        if (!fs::is_directory(file.parent_path(), error))
            platform::createFolder(file.parent_path());
        platform::atomicWriteFile(
            file,
            text::checkedText({{"workdir", platform::pathText(platform::absolutePath(record.workingFolder))},
                               {"centreDocument", platform::pathText(platform::absolutePath(record.centreDocument))},
                               {"centreDocumentSha256", record.centreDocumentSha256},
                               {"codigo", record.codigo},
                               {"time", isoUtcTime(record.loadedMs)}}));
    } catch (...) {
        // Any failure after the name is known drops the older record, so a half-done intake never
        // leaves one that names earlier tables.
        if (!file.empty())
            forgetIntake(store, record.workingFolder);
    }
}

void forgetIntake(const fs::path& store, const fs::path& workingFolder) noexcept
{
    try {
        // Errors from the removal are swallowed, which keeps the noexcept promise.
        platform::removeFile(recordFile(store, workingFolder));
    } catch (...) {
        // Nothing better to do: the record was a check, not a result.
    }
}

IntakeRecordReading readIntakeRecord(const fs::path& store, const fs::path& workingFolder)
{
    IntakeRecordReading reading;
    reading.file = recordFile(store, workingFolder);
    std::error_code error;
    // A file that is plainly absent gives an empty reading that is not damaged. When exists
    // reports an error, the code tries to read the file anyway.
    if (!fs::exists(reading.file, error) && !error)
        return reading;
    std::optional<std::map<std::string, std::string>> entries;
    // Only quelvane::Error is caught here: a read or check that fails leaves entries empty, and
    // the record is then marked damaged.
    try {
        entries = text::readCheckedText(platform::readFile(reading.file), recordKeys);
    } catch (const Error&) {
    }
    if (!entries || entries->size() != recordKeys.size()
        || !sameFolder(platform::pathFromText(entries->at("workdir")), workingFolder)) {
        reading.damaged = true;
        return reading;
    }
    IntakeRecord record;
    record.workingFolder = platform::pathFromText(entries->at("workdir"));
    record.centreDocument = platform::pathFromText(entries->at("centreDocument"));
    record.centreDocumentSha256 = entries->at("centreDocumentSha256");
    record.codigo = entries->at("codigo");
    const std::optional<std::int64_t> loaded = isoUtcTimeMs(entries->at("time"));
    // A time that does not parse makes the whole reading damaged, and none of the other fields
    // already read is returned.
    if (!loaded) {
        reading.damaged = true;
        return reading;
    }
    record.loadedMs = *loaded;
    reading.record = std::move(record);
    return reading;
}

} // namespace quelvane::workfolder

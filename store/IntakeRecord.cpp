/*
 * Keeps one sealed record per working folder of what its tables were loaded from, in a file named
 * by a digest of the folder's absolute path. Writing escapes the values, tags the record
 * "format=2" and seals it. Reading checks the seal, the format, the set of keys and the folder
 * named, and reports anything short of that as damaged instead of giving values.
 * currentIntakeRecordText and putIntakeRecordText let a swap save the file as it was and put it
 * back unchanged.
 */
#include "store/IntakeRecord.h"

#include "common/Error.h"
#include "common/hash/Sha256.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "store/LineText.h"
#include "store/SealedRecord.h"
#include "store/StoreFolders.h"

#include <system_error>
#include <vector>

namespace quelvane::store {

namespace fs = std::filesystem;

namespace {

// The five keys a readable record holds once the format key is taken out; readIntakeRecord
// compares its entry count against these.
const std::vector<std::string_view> recordKeys
    = {"workdir", "centreDocument", "centreDocumentSha256", "codigo", "time"};
// Records that say "format=2" keep their paths escaped (LineText.h); older ones hold them as they are.
constexpr std::string_view formatKey = "format";
constexpr std::string_view escapedFormat = "2";
const std::vector<std::string_view> knownKeys
    = {formatKey, "workdir", "centreDocument", "centreDocumentSha256", "codigo", "time"};

// Named by a digest of the folder's path: any path makes a plain file name.
fs::path recordFile(const Store& store, const fs::path& workingFolder)
{
    // The first 32 hex digits of the path's SHA-256 keep the name short and free of the path's own
    // characters.
    return store.intakeRecords()
        / (hash::sha256Hex(platform::pathText(platform::absolutePath(workingFolder))).substr(0, 32) + ".txt");
}

// "2024-05-01T10:22:03.123Z", as isoUtcTime writes it, back to milliseconds.
std::optional<std::int64_t> isoUtcTimeMs(const std::string& text)
{
    if (text.size() != 24 || text[4] != '-' || text[10] != 'T' || text[19] != '.' || text[23] != 'Z')
        return std::nullopt;
    // "2024-05-01T10:22:03.123Z" is rebuilt as "20240501-102203-123", so idTimeMs checks the date
    // and each field.
    return idTimeMs(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) + "-" + text.substr(11, 2)
                    + text.substr(14, 2) + text.substr(17, 2) + "-" + text.substr(20, 3));
}

} // namespace

std::string intakeRecordText(const IntakeRecord& record)
{
    // The time needs no escaping, because isoUtcTime's text holds only digits, "-", "T", ":", "."
    // and "Z".
    return sealedRecord(
        {{std::string(formatKey), std::string(escapedFormat)},
         {"workdir", lineEscaped(platform::pathText(platform::absolutePath(record.workingFolder)))},
         {"centreDocument", lineEscaped(platform::pathText(platform::absolutePath(record.centreDocument)))},
         {"centreDocumentSha256", lineEscaped(record.centreDocumentSha256)},
         {"codigo", lineEscaped(record.codigo)},
         {"time", isoUtcTime(record.loadedMs)}});
}

std::optional<std::string> currentIntakeRecordText(const Store& store, const fs::path& workingFolder)
{
    const fs::path file = recordFile(store, workingFolder);
    std::error_code error;
    // symlink_status makes a link at the record's place read as no record; a failing check does
    // the same.
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return std::nullopt;
    return platform::readFile(file);
}

void putIntakeRecordText(const Store& store, const fs::path& workingFolder, const std::optional<std::string>& text)
{
    const fs::path file = recordFile(store, workingFolder);
    std::error_code error;
    if (!text) {
        // This is checked with symlink_status so that a dangling link is removed too, and the
        // folder is synced so the removal is flushed.
        if (fs::exists(fs::symlink_status(file, error))) {
            platform::removeFile(file);
            platform::syncFolder(file.parent_path());
        }
        // A swap undone leaves the store as it found it: the folder goes when nothing is in it.
        fs::remove(file.parent_path(), error);
        return;
    }
    if (!fs::is_directory(file.parent_path(), error))
        platform::createFolder(file.parent_path());
    platform::atomicWriteFile(file, *text);
}

void recordIntake(const Store& store, const IntakeRecord& record) noexcept
{
    fs::path file;
    try {
        file = recordFile(store, record.workingFolder);
        putIntakeRecordText(store, record.workingFolder, intakeRecordText(record));
    } catch (...) {
        // An empty path means recordFile itself threw and there is nothing to remove. Otherwise
        // the older record goes, so it cannot outlive the tables it named.
        if (!file.empty())
            forgetIntake(store, record.workingFolder);
    }
}

void forgetIntake(const Store& store, const fs::path& workingFolder) noexcept
{
    try {
        platform::removeFile(recordFile(store, workingFolder));
    } catch (...) {
        // Nothing better to do: the record was a check, not a result.
    }
}

IntakeRecordReading readIntakeRecord(const Store& store, const fs::path& workingFolder)
{
    IntakeRecordReading reading;
    reading.file = recordFile(store, workingFolder);
    std::error_code error;
    // Only a file known to be absent gives neither a record nor damage. When the check itself
    // fails, reading goes on, and a read that throws quelvane::Error marks the record damaged.
    if (!fs::exists(reading.file, error) && !error)
        return reading;
    std::optional<std::map<std::string, std::string>> entries;
    try {
        entries = readSealedRecord(platform::readFile(reading.file), knownKeys);
    } catch (const Error&) {
    }
    // A record without the format key is of the older kind, and its values are taken as they are.
    // A format other than "2", or any value with a bad escape, makes the record unreadable.
    if (entries && entries->contains(std::string(formatKey))) {
        if (entries->at(std::string(formatKey)) != escapedFormat)
            entries.reset();
        else {
            entries->erase(std::string(formatKey));
            for (auto& [key, value] : *entries) {
                std::optional<std::string> plain = lineUnescaped(value);
                if (!plain) {
                    entries.reset();
                    break;
                }
                value = std::move(*plain);
            }
        }
    }
    // With the format key removed, five entries of known keys can only be the five of recordKeys,
    // so the at calls below cannot miss. The workdir check catches a record of another folder.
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
    if (!loaded) {
        reading.damaged = true;
        return reading;
    }
    record.loadedMs = *loaded;
    reading.record = std::move(record);
    return reading;
}

} // namespace quelvane::store

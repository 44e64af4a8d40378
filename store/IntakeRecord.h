#pragma once

#include "store/Store.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the working tables of a folder were last loaded from, kept in the backup store (never in
// the working folder, which the host owns), so that delivery can tell a centre document of
// another school, or another document of the same school, from the one the tables came from.
// One sealed record (SealedRecord.h) per working folder in the store's "intake-records" folder.
namespace quelvane::store {

struct IntakeRecord {
    std::filesystem::path workingFolder; // absolute
    std::filesystem::path centreDocument; // absolute
    std::string centreDocumentSha256;
    std::string codigo; // the root's Codigo as an attribute value reads, UTF-8
    std::int64_t loadedMs = 0; // when the intake put the tables in place
};

// The text of the record file for `record`. Paths of any characters, line breaks included, are
// kept.
std::string intakeRecordText(const IntakeRecord& record);

// The folder's record file as it is now, to be put back as it was; nothing when there is none.
std::optional<std::string> currentIntakeRecordText(const Store& store, const std::filesystem::path& workingFolder);

// Makes the folder's record file `text`, atomically and flushed, or removes it when there is no
// text. Throws quelvane::Error when that cannot be done. A swap of tables does this with the
// tables, so that tables and record change together.
void putIntakeRecordText(const Store& store, const std::filesystem::path& workingFolder,
                         const std::optional<std::string>& text);

// Replaces the folder's record, atomically. When that fails the older record is removed, so that
// no record ever names tables that are gone. Never throws: without a record delivery checks
// nothing, as for tables made elsewhere.
void recordIntake(const Store& store, const IntakeRecord& record) noexcept;

// Removes the folder's record (after a restore has put back tables of unknown origin).
void forgetIntake(const Store& store, const std::filesystem::path& workingFolder) noexcept;

struct IntakeRecordReading {
    std::optional<IntakeRecord> record;
    // The record is there but cannot be trusted: cut short, changed, or of another folder.
    bool damaged = false;
    std::filesystem::path file;
};

IntakeRecordReading readIntakeRecord(const Store& store, const std::filesystem::path& workingFolder);

} // namespace quelvane::store

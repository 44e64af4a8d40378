#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the working tables of a folder were last loaded from, kept in the backup store (never in
// the working folder, which the host owns), so that delivery can tell a centre document of
// another school, or another document of the same school, from the one the tables came from.
// One checked file per working folder in the store's "intake-records" folder.
namespace quelvane::workfolder {

struct IntakeRecord {
    std::filesystem::path workingFolder; // absolute
    std::filesystem::path centreDocument; // absolute
    std::string centreDocumentSha256;
    std::string codigo; // the root's Codigo as an attribute value reads, UTF-8
    std::int64_t loadedMs = 0; // when the intake put the tables in place
};

// Replaces the folder's record, atomically. When that fails the older record is removed, so that
// no record ever names tables that are gone. Never throws: without a record delivery checks
// nothing, as for tables made elsewhere.
void recordIntake(const std::filesystem::path& store, const IntakeRecord& record) noexcept;

// Removes the folder's record (after a restore has put back tables of unknown origin).
void forgetIntake(const std::filesystem::path& store, const std::filesystem::path& workingFolder) noexcept;

struct IntakeRecordReading {
    std::optional<IntakeRecord> record;
    // The record is there but cannot be trusted: cut short, changed, or of another folder.
    bool damaged = false;
    std::filesystem::path file;
};

IntakeRecordReading readIntakeRecord(const std::filesystem::path& store, const std::filesystem::path& workingFolder);

} // namespace quelvane::workfolder

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The note kept in a backup's folder when the swap of tables that followed it had to be finished
// or undone by a later run, so that listings can say what became of that intake or restore.
namespace quelvane::store {

inline constexpr std::string_view recoveryNoteName = "quelvane-recuperacion.txt";

struct RecoveryNote {
    bool completed = false; // the new tables went in; false: the old ones came back
    std::int64_t whenMs = 0;
};

// Writes the note into the backup's folder when it is still there. Never throws: the note is a
// record for the staff, and the recovery it tells of is done.
void keepRecoveryNote(const std::filesystem::path& backupFolder, const RecoveryNote& note) noexcept;

std::optional<RecoveryNote> readRecoveryNote(const std::filesystem::path& backupFolder);

// "La carga que siguió a esta copia se interrumpió; ..." for listings.
std::string describe(const RecoveryNote& note, bool restoring);

} // namespace quelvane::store

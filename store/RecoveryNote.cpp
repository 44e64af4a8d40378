/*
 * Writes and reads the note of how an interrupted swap ended, kept in a backup's folder, and words
 * it for listings. The first line, "completed <ms>" or "rolled-back <ms>", is the only one read
 * back; the sentence under it is for staff.
 */
#include "store/RecoveryNote.h"

#include "common/Error.h"
#include "common/platform/Files.h"

#include <charconv>
#include <system_error>

namespace quelvane::store {

namespace fs = std::filesystem;

void keepRecoveryNote(const fs::path& backupFolder, const RecoveryNote& note) noexcept
{
    try {
        std::error_code error;
        // A backup folder that is pruned or was never made leaves nothing to write into, and the
        // note is then dropped without error.
        if (backupFolder.empty() || !fs::is_directory(backupFolder, error))
            return;
        const std::string reader = note.completed ? "El cambio de tablas que siguió a esta copia se interrumpió y lo "
                                                    "completó la ejecución siguiente."
                                                  : "El cambio de tablas que siguió a esta copia se interrumpió y la "
                                                    "ejecución siguiente devolvió las tablas anteriores.";
        platform::atomicWriteFile(backupFolder / recoveryNoteName,
                                  std::string(note.completed ? "completed " : "rolled-back ")
                                      + std::to_string(note.whenMs) + "\n" + reader + "\n");
    } catch (...) {
        // The note is a record for the staff; the recovery itself is done.
    }
}

std::optional<RecoveryNote> readRecoveryNote(const fs::path& backupFolder)
{
    std::error_code error;
    if (!fs::is_regular_file(backupFolder / recoveryNoteName, error))
        return std::nullopt;
    try {
        const std::string text = platform::readFile(backupFolder / recoveryNoteName);
        // With no line feed, find gives npos and the whole text is taken as the line.
        const std::string_view line = std::string_view(text).substr(0, text.find('\n'));
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        RecoveryNote note;
        const std::string_view word = line.substr(0, space);
        if (word != "completed" && word != "rolled-back")
            return std::nullopt;
        note.completed = word == "completed";
        const std::string_view when = line.substr(space + 1);
        // For example, "rolled-back 1714558923123" gives completed false and whenMs 1714558923123;
        // a time that does not start with a number makes the note unreadable.
        if (std::from_chars(when.data(), when.data() + when.size(), note.whenMs).ec != std::errc())
            return std::nullopt;
        return note;
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::string describe(const RecoveryNote& note, bool restoring)
{
    // The first words name what followed the backup, a restore or an intake, and the rest says
    // what the next run did.
    return std::string(restoring ? "la restauración" : "la carga") + " que siguió a esta copia se interrumpió; "
        + (note.completed ? "la ejecución siguiente completó el cambio de tablas"
                          : "la ejecución siguiente devolvió las tablas de antes");
}

} // namespace quelvane::store

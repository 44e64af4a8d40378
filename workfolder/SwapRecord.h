#pragma once

#include "common/platform/ShownFolder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record that makes a swap of the working tables safe from a crash. Written and flushed
// before the first file moves, it says which files go aside and which come in, and where the
// two hidden folders are; once every file is in place it is renamed to say that only tidying is
// left, and it goes last. A run that finds it knows that an earlier run stopped half-way, and
// from which files are where it can finish that swap or put the old files back.
namespace quelvane::workfolder {

inline constexpr std::string_view swapRecordName = ".quelvane-swap";
inline constexpr std::string_view swapDoneName = ".quelvane-swap-done";

// The hidden folders in which an intake and a restore build what they swap in.
inline constexpr std::string_view intakeStagingPrefix = ".quelvane-intake-";
inline constexpr std::string_view restoreStagingPrefix = ".quelvane-restore-";

// Who swapped, for the summary of the run that finishes the swap.
struct SwapOwner {
    std::string kind; // "intake" or "restore"
    std::string backupId; // the backup made just before the swap; empty when none
    std::filesystem::path backupFolder; // where it is, for the note of what became of the swap
};

// A file that the swap brings in, as the run built it: the swap checks it is still that file
// before anything moves, and a run that finishes the swap for it checks again. The check is the
// one the run has at hand: a restore, the SHA-256 that the backup's manifest keeps of each file;
// an intake, a CRC-32C taken as it lists what it built, which notices any accidental change to a
// file that lives only until the swap ends, at a fraction of a digest's cost. Records of the
// oldest version carry neither.
struct StagedFile {
    std::string name; // as named in the staging folder, and then in the working folder
    std::uintmax_t size = 0;
    std::string sha256; // a restore's, from its backup; empty otherwise
    std::optional<std::uint32_t> crc32c; // an intake's
};

// The intake record (IntakeRecord.h) that goes with the tables on either side of the swap, so that
// tables and record change together, also when a run is stopped half-way. Nothing: no record.
struct CentreRecordChange {
    std::filesystem::path store;
    std::optional<std::string> before; // the record of the tables that go aside
    std::optional<std::string> after; // the record of the tables that come in
};

struct SwapRecord {
    SwapOwner owner;
    std::int64_t startedMs = 0;
    std::string aside; // the hidden folder of the working folder that receives the old files
    std::string staging; // the hidden folder that holds the new files
    std::vector<std::string> outgoing; // the old files, as named in the working folder
    std::vector<StagedFile> incoming; // the new files, as the run built them
    std::optional<CentreRecordChange> centre; // nothing: the swap leaves the intake record alone
};

std::string swapRecordText(const SwapRecord& record);
// Nothing when the text is not a whole record written by this program, or names anything
// outside the working folder's own hidden folders.
std::optional<SwapRecord> readSwapRecord(std::string_view text);

// Writes the record into the working folder, flushed with the folder, before anything moves.
void beginSwap(const std::filesystem::path& workingFolder, const SwapRecord& record);
// Every file is in place: the record says so, for a run that finds the tidying unfinished.
void markSwapDone(const std::filesystem::path& workingFolder);
// Removes the two hidden folders, then the record.
void endSwap(const std::filesystem::path& workingFolder, const SwapRecord& record);

// What became of a swap that an earlier run left unfinished.
struct SwapRecovery {
    SwapOwner owner;
    bool completed = false; // the new files went in; false: the old ones came back
};

// Whether a swap left unfinished waits in the folder.
bool swapPending(const std::filesystem::path& workingFolder);

// Finishes the swap that an earlier run left unfinished, or puts the old files back where too
// few new ones had gone in; nothing when there is none. Afterwards the hidden folders and the
// record are gone, and the backup made before the swap holds a note of what became of it.
// Throws quelvane::Error, with the working folder left as it was found, when the record is
// damaged or the files are not where it says.
std::optional<SwapRecovery> recoverSwap(const std::filesystem::path& workingFolder);

// Makes the intake record the one that goes with the new tables (`after`) or with the old ones;
// where that cannot be written, removes the record, so that no record names tables that are not
// there. Throws only when even that fails.
void settleCentreRecord(const std::filesystem::path& workingFolder, const SwapRecord& record, bool after);

// Whether the staged file is there and is still the file that the run built; an error reading it
// names it as `stagingFolder` does.
bool stagedFileIntact(const platform::ShownFolder& stagingFolder, const StagedFile& file);

// Puts the old files back: the new files that went in are removed, the old ones come back, the
// intake record of the old tables is put back, then the hidden folders and the record go. Throws when a file cannot be
// moved back; the record then stays, for the next run to finish the work one way or the other.

void rollBackSwap(const std::filesystem::path& workingFolder, const std::filesystem::path& staging,
                  const SwapRecord& record,
                  const std::function<void(const std::filesystem::path&, const std::filesystem::path&)>& rename);

// A line for a summary: "Una carga anterior de la carpeta se interrumpió ...".
std::string describe(const SwapRecovery& recovery);
// For check and backups: the swap that waits for the next run.
std::string pendingSwapText(const std::filesystem::path& workingFolder);

} // namespace quelvane::workfolder

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The manifest of a backup: plain UTF-8 text, one "key=value" per line, so that staff can read it
// and restore by hand when this program is not at hand.
namespace quelvane::store {

inline constexpr std::string_view manifestName = "quelvane-backup.txt";

struct BackedUpFile {
    std::string name; // as it was in the working folder
    std::string sha256;
    std::uintmax_t size = 0;
};

struct Backup {
    std::string id;
    std::filesystem::path folder;
    std::int64_t createdMs = 0; // milliseconds since 1970-01-01 UTC
    std::filesystem::path workingFolder; // absolute
    std::filesystem::path centreDocument; // absolute; empty for a backup made before a restore
    std::string centreDocumentSha256;
    std::string restoring; // for a backup made before a restore, the id of the backup restored
    std::vector<BackedUpFile> files;
    // The intake record (IntakeRecord.h) of the tables kept, as its file read, for a restore to put
    // back with them; nothing when they had none.
    std::optional<std::string> centreRecord;
    // Set when the manifest is there but does not verify: the backup is listed, with what could
    // be made out of it, and never restored or pruned.
    bool damaged = false;
};

std::string manifestText(const Backup& backup);

// Everything of the backup but its id and folder; nothing when the text is not a whole manifest
// of this program's writing, its digest line matching, every key known.
std::optional<Backup> readManifest(std::string_view text);

// What can still be made out of a manifest that readManifest refused (its working folder, time,
// document), to list the damaged backup where it belongs; nothing of it is to be acted on.
Backup readDamagedManifest(std::string_view text);

} // namespace quelvane::store

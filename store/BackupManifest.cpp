/*
 * Writes and reads the manifest of a backup: a version line, then one key=value line per fact,
 * sealed with a digest line. manifestText produces it. readManifest accepts only a sealed text in
 * exactly that form and returns nothing otherwise. readDamagedManifest salvages what it can from a
 * text that fails.
 */
#include "store/BackupManifest.h"

#include "common/hash/SealedText.h"
#include "common/platform/PathText.h"
#include "store/LineText.h"
#include "store/StoreFolders.h"

#include <charconv>

namespace quelvane::store {

namespace fs = std::filesystem;

namespace {

// The restore acts on what the manifest says without asking anyone: its last line is the digest
// of the lines above it (hash/SealedText.h), so that a cut or a flipped bit is told from a whole
// manifest.
constexpr std::string_view firstLine = "quelvane-backup 2";

// Succeeds only when the whole text is the number: "12" parses, while "" and "12a" fail.
template <typename Number> bool parseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool isDigest(std::string_view text)
{
    // Exactly 64 lowercase hexadecimal characters; an uppercase digest is refused.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace

std::string manifestText(const Backup& backup)
{
    std::string out = std::string(firstLine) + "\n";
    out += "created=" + std::to_string(backup.createdMs) + "\n";
    // For a reader; the program goes by "created".
    out += "time=" + isoUtcTime(backup.createdMs) + "\n";
    // Texts that may hold any character are escaped, so each value stays on one line; the digests
    // and sizes are written as they are.
    out += "workdir=" + lineEscaped(platform::pathText(backup.workingFolder)) + "\n";
    out += "document=" + lineEscaped(platform::pathText(backup.centreDocument)) + "\n";
    out += "document-sha256=" + backup.centreDocumentSha256 + "\n";
    out += "restoring=" + lineEscaped(backup.restoring) + "\n";
    for (const BackedUpFile& file : backup.files)
        out += "file=" + file.sha256 + " " + std::to_string(file.size) + " " + lineEscaped(file.name) + "\n";
    // The line is left out when there is no record, and its absence reads back as an empty
    // optional.
    if (backup.centreRecord)
        out += "centre-record=" + lineEscaped(*backup.centreRecord) + "\n";
    return hash::sealedText(out);
}

std::optional<Backup> readManifest(std::string_view sealed)
{
    const std::optional<std::string_view> body = hash::unsealedText(sealed);
    if (!body)
        return std::nullopt;
    std::string_view text = *body;
    Backup backup;
    bool created = false;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (lineNumber++ == 0) {
            // Any other first line rejects the whole manifest.
            if (line != firstLine)
                return std::nullopt;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::optional<std::string> value = lineUnescaped(line.substr(equals + 1));
        if (!value)
            return std::nullopt;
        if (key == "created") {
            created = parseNumber(*value, backup.createdMs);
            if (!created)
                return std::nullopt;
        } else if (key == "workdir") {
            backup.workingFolder = platform::pathFromText(*value);
        } else if (key == "document") {
            backup.centreDocument = platform::pathFromText(*value);
        } else if (key == "document-sha256") {
            backup.centreDocumentSha256 = *value;
        } else if (key == "restoring") {
            backup.restoring = *value;
        } else if (key == "file") {
            // The name is everything after the second space, so it may contain spaces: "file=<64
            // hex> 2048 AL UMNOS.DBF" gives size 2048 and name "AL UMNOS.DBF".
            const std::size_t digestEnd = value->find(' ');
            const std::size_t sizeEnd = value->find(' ', digestEnd + 1);
            if (digestEnd == std::string::npos || sizeEnd == std::string::npos)
                return std::nullopt;
            BackedUpFile file;
            file.sha256 = value->substr(0, digestEnd);
            file.name = value->substr(sizeEnd + 1);
            // A name with a separator or a colon, or one that is . or .., is refused, so a name
            // can only denote an entry directly inside a folder.
            if (!isDigest(file.sha256) || file.name.empty() || file.name.find_first_of("/\\:") != std::string::npos
                || file.name == "." || file.name == ".."
                || !parseNumber(std::string_view(*value).substr(digestEnd + 1, sizeEnd - digestEnd - 1), file.size))
                return std::nullopt;
            backup.files.push_back(std::move(file));
        } else if (key == "centre-record" && !backup.centreRecord) {
            backup.centreRecord = *value;
        } else if (key != "time") {
            // "time" is for readers; any other key is not of this program's writing.
            return std::nullopt;
        }
    }
    // An empty body, or one without created or workdir, is not a manifest; the other keys may be
    // absent.
    if (lineNumber == 0 || !created || backup.workingFolder.empty())
        return std::nullopt;
    return backup;
}

Backup readDamagedManifest(std::string_view text)
{
    Backup backup;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Unlike readManifest, this also reads a last line that has no newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        // A value that does not unescape is taken raw, and a created that does not parse leaves
        // createdMs at 0; file lines are not read, so a damaged backup lists no files.
        const std::string value = lineUnescaped(line.substr(equals + 1)).value_or(std::string(line.substr(equals + 1)));
        if (key == "workdir")
            backup.workingFolder = platform::pathFromText(value);
        else if (key == "document")
            backup.centreDocument = platform::pathFromText(value);
        else if (key == "restoring")
            backup.restoring = value;
        else if (key == "created")
            parseNumber(value, backup.createdMs);
    }
    return backup;
}

} // namespace quelvane::store

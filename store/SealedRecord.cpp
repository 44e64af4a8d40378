/*
 * Writes records as key=value lines sealed by the hash library's sealed text. It reads them back
 * only when the seal checks and every line holds a known key, none repeated. Records of the
 * earlier format, closed by a "check=" line holding the SHA-256 of the lines above it, are
 * accepted as well.
 */
#include "store/SealedRecord.h"

#include "common/Error.h"
#include "common/hash/SealedText.h"
#include "common/hash/Sha256.h"

#include <algorithm>

namespace quelvane::store {

namespace {

// The digest line of the records written before the store had one sealed format.
constexpr std::string_view earlierDigestKey = "check=";

bool breaksLine(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The lines above an earlier record's digest line when it matches them.
std::optional<std::string_view> earlierBody(std::string_view text)
{
    if (text.empty() || text.back() != '\n')
        return std::nullopt;
    // Searching from before the final line feed finds the end of the line above the digest line.
    // With none, the whole text is the digest line and the body is empty.
    const std::size_t lastLine = text.rfind('\n', text.size() - 2);
    const std::size_t digestAt = lastLine == std::string_view::npos ? 0 : lastLine + 1;
    const std::string_view body = text.substr(0, digestAt);
    const std::string_view digest = text.substr(digestAt, text.size() - 1 - digestAt);
    if (!digest.starts_with(earlierDigestKey) || digest.substr(earlierDigestKey.size()) != hash::sha256Hex(body))
        return std::nullopt;
    return body;
}

} // namespace

std::string sealedRecord(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string body;
    for (const auto& [key, value] : entries) {
        // A line break would split an entry into two lines, and an "=" in a key would move the
        // split point when the record is read back.
        if (breaksLine(key) || breaksLine(value) || key.find('=') != std::string::npos)
            throw Error("No se puede guardar «" + value + "» en un registro de líneas: tiene un salto de línea.");
        body += key + "=" + value + "\n";
    }
    return hash::sealedText(body);
}

std::optional<std::map<std::string, std::string>> readSealedRecord(std::string_view text,
                                                                   const std::vector<std::string_view>& known)
{
    std::optional<std::string_view> body = hash::unsealedText(text);
    if (!body)
        body = earlierBody(text);
    if (!body)
        return std::nullopt;

    std::map<std::string, std::string> entries;
    for (std::size_t at = 0; at < body->size();) {
        const std::size_t end = body->find('\n', at);
        const std::string_view line = body->substr(at, end - at);
        at = end + 1;
        // Only the first "=" splits, so a value may hold "=": "workdir=C:\a=b" gives key "workdir"
        // and value "C:\a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        if (std::find(known.begin(), known.end(), key) == known.end()
            || !entries.emplace(std::string(key), std::string(line.substr(equals + 1))).second)
            return std::nullopt;
    }
    return entries;
}

} // namespace quelvane::store

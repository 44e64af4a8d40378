/*
 * Turns key/value pairs into a text record and reads such a record back into a map. The record is
 * LF-ended lines closed by "check=" and the SHA-256 hex of all lines above it. Writer and reader
 * hash the body exactly as written, last LF included, so a changed body or check line reads as
 * nothing.
 */
#include "common/text/CheckedText.h"

#include "common/Error.h"
#include "common/hash/Sha256.h"

#include <algorithm>

namespace quelvane::text {

namespace {

constexpr std::string_view checkKey = "check=";

bool breaksLine(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

std::string checkedText(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string body;
    for (const auto& [key, value] : entries) {
        if (breaksLine(key) || breaksLine(value) || key.find('=') != std::string::npos)
            throw Error("No se puede guardar «" + value + "» en un registro de líneas: tiene un salto de línea.");
        body += key + "=" + value + "\n";
    }
    // For the single entry a=1 the record is "a=1\n", then "check=" with the hex of those four
    // bytes, then LF.
    return body + std::string(checkKey) + hash::sha256Hex(body) + "\n";
}

std::optional<std::map<std::string, std::string>> readCheckedText(std::string_view text,
                                                                  const std::vector<std::string_view>& known)
{
    if (text.empty() || text.back() != '\n')
        return std::nullopt;
    // Searching back from the byte before the final LF finds the LF that ends the body, and the
    // check line runs from just after it to the final LF. With no such LF, the whole text is the
    // check line and the body is empty.
    const std::size_t lastLine = text.rfind('\n', text.size() - 2);
    const std::size_t checkAt = lastLine == std::string_view::npos ? 0 : lastLine + 1;
    const std::string_view body = text.substr(0, checkAt);
    const std::string_view check = text.substr(checkAt, text.size() - 1 - checkAt);
    if (!check.starts_with(checkKey) || check.substr(checkKey.size()) != hash::sha256Hex(body))
        return std::nullopt;

    std::map<std::string, std::string> entries;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = body.find('\n', at);
        const std::string_view line = body.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        // Splitting at the first "=" lets a value keep any "=" of its own, which checkedText
        // allows.
        const std::string_view key = line.substr(0, equals);
        if (std::find(known.begin(), known.end(), key) == known.end()
            || !entries.emplace(std::string(key), std::string(line.substr(equals + 1))).second)
            return std::nullopt;
    }
    return entries;
}

} // namespace quelvane::text

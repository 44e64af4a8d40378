/*
 * Seals text with a digest line and checks it on reading, returning a view into the given text.
 */
#include "common/hash/SealedText.h"

#include "common/hash/Sha256.h"

namespace quelvane::hash {

namespace {

constexpr std::string_view digestKey = "sha256=";

} // namespace

std::string sealedText(std::string_view lines)
{
    std::string text(lines);
    // A break is added so the digest gets a line of its own. Empty text stays empty and is hashed
    // as it is.
    if (!text.empty() && !text.ends_with('\n'))
        text += '\n';
    return text + std::string(digestKey) + sha256Hex(text) + "\n";
}

std::optional<std::string_view> unsealedText(std::string_view text)
{
    if (!text.ends_with('\n'))
        return std::nullopt;
    const std::string_view withoutBreak = text.substr(0, text.size() - 1);
    // lineStart is where the last line begins, or 0 when the text has only one line.
    const std::size_t lineStart = withoutBreak.rfind('\n') == std::string_view::npos ? 0 : withoutBreak.rfind('\n') + 1;
    const std::string_view lastLine = withoutBreak.substr(lineStart);
    if (!lastLine.starts_with(digestKey))
        return std::nullopt;
    // The body keeps its final break, as sealedText hashed it: "a\nsha256=…\n" gives "a\n".
    const std::string_view body = text.substr(0, lineStart);
    if (lastLine.substr(digestKey.size()) != sha256Hex(body))
        return std::nullopt;
    return body;
}

} // namespace quelvane::hash

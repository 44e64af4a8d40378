#pragma once

#include <optional>
#include <string>
#include <string_view>

// A text file that carries its own digest as its last line ("sha256=" and 64 hexadecimal digits
// of everything above it), so that a reader tells a file it can trust from one that a flipped bit
// or a cut changed. Used for the records on which the program acts later without asking anyone:
// a backup's list of files, the record of a swap under way.
namespace quelvane::hash {

// The lines, each ending in a line break, followed by their digest line.
std::string sealedText(std::string_view lines);

// The lines above the digest line when it matches them; nothing when the last line is not a
// digest line or the digest differs.
std::optional<std::string_view> unsealedText(std::string_view text);

} // namespace quelvane::hash

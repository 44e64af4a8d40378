#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Small records of the program's own, as plain "key=value" lines that staff can read, closed by
// a line "check=" and the SHA-256 of every line above it: a record cut short, changed by hand or
// by a damaged disk reads as damaged, never as other values.
namespace quelvane::text {

// Throws quelvane::Error when a key or a value holds a line break, or a key an "=".
std::string checkedText(const std::vector<std::pair<std::string, std::string>>& entries);

// The entries; nothing when the check line is missing, not last or does not match, when a line has
// no "=", or when a key is repeated or not one of `known`.
std::optional<std::map<std::string, std::string>> readCheckedText(std::string_view text,
                                                                  const std::vector<std::string_view>& known);

} // namespace quelvane::text

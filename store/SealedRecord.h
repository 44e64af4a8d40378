#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Small records of the store's, as plain "key=value" lines that staff can read, sealed by the
// digest of every line above it (hash/SealedText.h): a record cut short, changed by hand or by a
// damaged disk reads as damaged, never as other values.
namespace quelvane::store {

// Throws quelvane::Error when a key or a value holds a line break, or a key an "=".
std::string sealedRecord(const std::vector<std::pair<std::string, std::string>>& entries);

// The entries; nothing when the digest line is missing, not last or does not match, when a line
// has no "=", or when a key is repeated or not one of `known`. Records written before the store
// had one sealed format, closed by "check=" and the same digest, read as well.
std::optional<std::map<std::string, std::string>> readSealedRecord(std::string_view text,
                                                                   const std::vector<std::string_view>& known);

} // namespace quelvane::store

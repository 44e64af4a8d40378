#pragma once

#include <optional>
#include <string>
#include <string_view>

// Values of the program's line records (backup manifests, swap records, intake records) kept on
// one line whatever they hold: a path may contain line breaks, and a record must still say it.
namespace quelvane::store {

// "%", line feed and carriage return written as %25, %0A, %0D; nothing else changes.
std::string lineEscaped(std::string_view value);
// Back again; nothing when a "%" starts anything but those three.
std::optional<std::string> lineUnescaped(std::string_view value);

} // namespace quelvane::store

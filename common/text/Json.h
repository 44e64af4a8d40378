#pragma once

#include <string>
#include <string_view>

namespace quelvane::text {

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view utf8);

// As jsonString, but null for an empty text: scripts then tell "none" from a value.
std::string jsonStringOrNull(std::string_view utf8);

} // namespace quelvane::text

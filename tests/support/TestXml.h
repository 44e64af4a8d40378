#pragma once

#include <string>
#include <string_view>

// XML as the tests write and expect it.
namespace quelvane::testsupport {

// An attribute value as the engine's writers escape it: &, < and the double quote as references,
// every other character (UTF-8 included) as it stands.
std::string escapedAttribute(std::string_view value);

} // namespace quelvane::testsupport

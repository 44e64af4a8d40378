#pragma once

#include <filesystem>
#include <optional>

namespace quelvane::platform {

// A path that the environment variable `name` holds, as the system gave it (on Windows from its
// wide environment, so that letters outside the code page arrive intact); nothing when the
// variable is unset or empty.
std::optional<std::filesystem::path> environmentPath(const char* name);

} // namespace quelvane::platform

/*
 * Reads the variable with getenv and makes a path of its bytes, taking an empty value as unset.
 */
#include "common/platform/Environment.h"

#include <cstdlib>

namespace quelvane::platform {

std::optional<std::filesystem::path> environmentPath(const char* name)
{
    if (const char* value = std::getenv(name); value && *value)
        return std::filesystem::path(value);
    return std::nullopt;
}

} // namespace quelvane::platform

/*
 * Looks the variable up in the wide environment with _wgetenv and makes a path of a non-empty
 * value.
 */
#include "common/platform/Environment.h"

#include <cstdlib>
#include <string>

namespace quelvane::platform {

std::optional<std::filesystem::path> environmentPath(const char* name)
{
    // Our variables' names are ASCII.
    const std::string narrow(name);
    const std::wstring wide(narrow.begin(), narrow.end());
    // An empty value counts as unset, as on POSIX.
    if (const wchar_t* value = _wgetenv(wide.c_str()); value && *value)
        return std::filesystem::path(value);
    return std::nullopt;
}

} // namespace quelvane::platform

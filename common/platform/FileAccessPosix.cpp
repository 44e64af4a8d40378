#include "common/platform/FileAccess.h"
#include "common/platform/NativeFile.h"

#include <unistd.h>

namespace quelvane::platform {

bool isReadOnlyFile(const std::filesystem::path& file) noexcept
{
    return native::isReadOnly(file);
}

// access() answers "yes" to the superuser whatever the mode says; the owner's write bit is asked
// apart, so that a file marked read-only is one for every user alike.
bool canWriteFile(const std::filesystem::path& file) noexcept
{
    return !native::isReadOnly(file) && ::access(file.c_str(), W_OK) == 0;
}

bool canCreateFileIn(const std::filesystem::path& folder) noexcept
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace quelvane::platform

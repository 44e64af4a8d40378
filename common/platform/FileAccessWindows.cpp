#include "common/platform/FileAccess.h"
#include "common/platform/NativeFile.h"
#include "common/platform/RandomSuffix.h"

#include <string>
#include <windows.h>

namespace quelvane::platform {

bool isReadOnlyFile(const std::filesystem::path& file) noexcept
{
    return native::isReadOnly(file);
}

// Access rules are too many to read and combine here; opening the file is the one answer the
// system stands by. Sharing lets the open in beside the host's own handles; one that the host
// holds alone is still a file this user may write once the host lets go.
bool canWriteFile(const std::filesystem::path& file) noexcept
{
    // The attribute is asked apart: not every file system behind Windows (Wine's among them)
    // refuses the open for it.
    if (native::isReadOnly(file))
        return false;
    const HANDLE opened
        = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(opened);
    return true;
}

// A file made and gone at once: the system removes it when its handle closes, even should this
// process be killed in between.
bool canCreateFileIn(const std::filesystem::path& folder) noexcept
{
    try {
        const std::filesystem::path probe
            = folder / (L".quelvane-probe-" + std::filesystem::path(randomSuffix(8)).wstring() + L".tmp");
        const HANDLE opened = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (opened == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(opened);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace quelvane::platform

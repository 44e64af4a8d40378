#include "common/platform/HeldFile.h"

#include <windows.h>

namespace quelvane::platform {

bool heldByAnotherProgram(const std::filesystem::path& file, HeldFrom use) noexcept
{
    // Opened with full sharing, so that only another holder's share mode (or its byte-range lock)
    // can refuse it; asking for DELETE too tells whether a rename over the file would be refused.
    const DWORD access = GENERIC_READ | (use == HeldFrom::Replacing ? DELETE : 0);
    HANDLE handle = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

} // namespace quelvane::platform

#include "common/platform/FaultInjection.h"
#include "common/platform/FileLock.h"
#include "common/platform/SystemErrorText.h"

#include <windows.h>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

// Every holder opens the file with full sharing: the lock, not the share mode, decides.
HANDLE openLockFile(const fs::path& file, FileLock::Access access)
{
    if (injectedFailure(FileOperation::Open, file)) {
        SetLastError(ERROR_IO_DEVICE);
        return INVALID_HANDLE_VALUE;
    }
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (access == FileLock::Access::Read)
        return CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE || access == FileLock::Access::Create || GetLastError() != ERROR_ACCESS_DENIED)
        return handle;
    // A folder this user may only read: a file already there can still be locked.
    return CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

FileLock::Opened FileLock::open(const fs::path& file, Access access)
{
    release();
    HANDLE handle = openLockFile(file, access);
    if (handle != INVALID_HANDLE_VALUE) {
        handle_ = handle;
        return Opened::Yes;
    }
    const DWORD error = GetLastError();
    failure_ = lastSystemErrorText();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Opened::Missing : Opened::Failed;
}

// Byte 0, length 1: the Linux build locks the same byte with an open-file-description record
// lock, which Wine's own record lock for LockFileEx meets, so the two builds exclude each other.
FileLock::Locked FileLock::tryLock(bool exclusive)
{
    OVERLAPPED start {}; // offset 0
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(static_cast<HANDLE>(handle_), flags, 0, 1, 0, &start) != 0)
        return Locked::Yes;
    if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING)
        return Locked::Refused;
    failure_ = lastSystemErrorText();
    return Locked::Failed;
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release() noexcept
{
    if (handle_ == nullptr)
        return;
    // Said outright: the system lets a closed handle's lock go only when it gets to it.
    OVERLAPPED start {};
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &start);
    CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

} // namespace quelvane::platform

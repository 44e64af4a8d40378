#include "common/platform/FaultInjection.h"
#include "common/platform/FolderLock.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"

#include <windows.h>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

// Every holder opens the file with full sharing: the lock, not the share mode, decides.
HANDLE openLockFile(const fs::path& file, FolderLock::Mode mode)
{
    if (injectedFailure(FileOperation::Open, file)) {
        SetLastError(ERROR_IO_DEVICE);
        return INVALID_HANDLE_VALUE;
    }
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (mode == FolderLock::Mode::SharedIfPresent)
        return CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE || mode == FolderLock::Mode::Exclusive || GetLastError() != ERROR_ACCESS_DENIED)
        return handle;
    // A folder this user may only read: its lock file, if there is one, can still be locked.
    return CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool tryLock(HANDLE handle, bool exclusive)
{
    OVERLAPPED start {};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(handle, flags, 0, 1, 0, &start) != 0;
}

} // namespace

FolderLock::FolderLock(const fs::path& workingFolder, Mode mode)
    : mode_(mode)
{
    const fs::path file = workingFolder / folderLockName;
    HANDLE handle = openLockFile(file, mode);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (mode != Mode::Exclusive && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
            return;
        throw Error("No se pudo abrir el archivo de bloqueo " + pathText(file)
                    + " de la carpeta de trabajo: " + lastSystemErrorText() + ".");
    }
    handle_ = handle;
    if (tryLock(handle, mode == Mode::Exclusive))
        return;
    if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
        const std::string reason = lastSystemErrorText();
        release();
        throw Error("No se pudo bloquear el archivo " + pathText(file) + " de la carpeta de trabajo: " + reason + ".");
    }
    // Refused: a shared lock that the folder still grants means that only readers hold it.
    if (mode == Mode::Exclusive && tryLock(handle, false))
        busy(workingFolder, FolderBusy::Holder::Readers);
    busy(workingFolder, FolderBusy::Holder::Writer);
}

FolderLock::~FolderLock()
{
    release();
}

void FolderLock::release() noexcept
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

#include "common/platform/FaultInjection.h"
#include "common/platform/FolderLock.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

// Never through a symbolic link left in the folder under the lock file's name: the lock file is
// made, and so written, only where it belongs.
int openLockFile(const fs::path& file, FolderLock::Mode mode)
{
    if (injectedFailure(FileOperation::Open, file)) {
        errno = EIO;
        return -1;
    }
    if (mode == FolderLock::Mode::SharedIfPresent)
        return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || mode == FolderLock::Mode::Exclusive || (errno != EACCES && errno != EROFS && errno != EPERM))
        return fd;
    // A folder this user may only read: its lock file, if there is one, can still be locked.
    return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

bool tryLock(int fd, int operation)
{
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

FolderLock::FolderLock(const fs::path& workingFolder, Mode mode)
    : mode_(mode)
{
    const fs::path file = workingFolder / folderLockName;
    fd_ = openLockFile(file, mode);
    if (fd_ < 0) {
        if (mode != Mode::Exclusive && errno == ENOENT)
            return;
        throw Error("No se pudo abrir el archivo de bloqueo " + pathText(file)
                    + " de la carpeta de trabajo: " + errnoText(errno) + ".");
    }
    if (tryLock(fd_, mode == Mode::Exclusive ? LOCK_EX : LOCK_SH))
        return;
    if (errno != EWOULDBLOCK) {
        const int error = errno;
        release();
        throw Error("No se pudo bloquear el archivo " + pathText(file)
                    + " de la carpeta de trabajo: " + errnoText(error) + ".");
    }
    // Refused: a shared lock that the folder still grants means that only readers hold it.
    if (mode == Mode::Exclusive && tryLock(fd_, LOCK_SH))
        busy(workingFolder, FolderBusy::Holder::Readers);
    busy(workingFolder, FolderBusy::Holder::Writer);
}

FolderLock::~FolderLock()
{
    release();
}

void FolderLock::release() noexcept
{
    if (fd_ >= 0)
        ::close(fd_); // lets the lock go with the descriptor
    fd_ = -1;
}

} // namespace quelvane::platform

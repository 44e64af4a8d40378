#include "common/platform/FaultInjection.h"
#include "common/platform/FileLock.h"
#include "common/platform/SystemErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

// Never through a symbolic link left under the file's name: the file is made, and so written,
// only where it belongs.
int openLockFile(const fs::path& file, FileLock::Access access)
{
    if (injectedFailure(FileOperation::Open, file)) {
        errno = EIO;
        return -1;
    }
    if (access == FileLock::Access::Read)
        return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || access == FileLock::Access::Create || (errno != EACCES && errno != EROFS && errno != EPERM))
        return fd;
    // A folder this user may only read: a file already there can still be locked.
    return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

} // namespace

FileLock::Opened FileLock::open(const fs::path& file, Access access)
{
    release();
    fd_ = openLockFile(file, access);
    if (fd_ >= 0)
        return Opened::Yes;
    const int error = errno;
    failure_ = errnoText(error);
    return error == ENOENT ? Opened::Missing : Opened::Failed;
}

FileLock::Locked FileLock::tryLock(bool exclusive)
{
    while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return Locked::Refused;
        failure_ = errnoText(errno);
        return Locked::Failed;
    }
    return Locked::Yes;
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release() noexcept
{
    if (fd_ >= 0)
        ::close(fd_); // lets the lock go with the descriptor
    fd_ = -1;
}

} // namespace quelvane::platform

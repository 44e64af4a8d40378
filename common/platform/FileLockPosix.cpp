#include "common/platform/FaultInjection.h"
#include "common/platform/FileLock.h"
#include "common/platform/SystemErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

constexpr off_t lockedByte = 0;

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

// A record lock of the open file description on byte 0, the very byte that the Windows build
// locks with LockFileEx: Wine turns that into a POSIX record lock on the same byte, which
// conflicts with this one both ways, so a run of either build on one folder keeps out the other.
// flock would not: Wine never sees it. Belonging to the description (not to the process, as a
// classic fcntl lock does), it is let go only when this descriptor closes, and two opens in this
// same process exclude each other as two processes do.
FileLock::Locked FileLock::tryLock(bool exclusive)
{
    struct flock range { };
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = lockedByte;
    range.l_len = 1;
    while (::fcntl(fd_, F_OFD_SETLK, &range) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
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

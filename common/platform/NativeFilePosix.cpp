/*
 * The POSIX side of the native file calls: each wraps one or two system calls on a descriptor
 * carried in Handle, retries calls interrupted by EINTR where it loops, and turns errno into an
 * error_code of the system category for the caller to word. openExclusive and createNew pair open
 * with a non-blocking flock, so exclusivity holds only against holders that also take the lock. On
 * Linux, reflinks (FICLONE), copy_file_range and sync_file_range are used; elsewhere those calls
 * answer that they cannot.
 */
#include "common/platform/NativeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace native {

namespace {

std::error_code lastError()
{
    return std::error_code(errno, std::system_category());
}

// The descriptors this file hands out are ints, so the cast back loses nothing.
int fd(Handle handle)
{
    return static_cast<int>(handle);
}

} // namespace

OpenResult openExclusive(const fs::path& file, Access access, Handle& handle, std::error_code& error)
{
    const bool create = access == Access::CreateNew;
    // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to programs this one
    // starts; the umask narrows 0666.
    const int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | (create ? O_CREAT | O_EXCL : 0) | O_CLOEXEC;
    int opened = -1;
    do {
        opened = ::open(file.c_str(), flags, 0666);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        if (errno == EEXIST)
            return OpenResult::Exists;
        // ENOTDIR means a part of the path is a file, which is as good as missing.
        if (errno == ENOENT || errno == ENOTDIR)
            return OpenResult::Missing;
        error = lastError();
        return OpenResult::Failed;
    }
    // flock belongs to the open file description, so a second open in this same process
    // conflicts as one in another process does.
    int locked = -1;
    do {
        // LOCK_NB makes a lock held through another open fail at once with EWOULDBLOCK, reported
        // as Held, instead of waiting for it.
        locked = ::flock(opened, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved before close, which may change errno.
        const int lockError = errno;
        ::close(opened);
        if (lockError == EWOULDBLOCK)
            return OpenResult::Held;
        error = std::error_code(lockError, std::system_category());
        return OpenResult::Failed;
    }
    handle = opened;
    return OpenResult::Opened;
}

Handle createNew(const fs::path& file, std::error_code& error)
{
    const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (opened < 0) {
        error = lastError();
        return noHandle;
    }
    // Held while it is written, so that the clean-up of a later run (removeAbandonedWrites) tells
    // this file from one that a killed run left. A fresh file has no other holder to wait for.
    ::flock(opened, LOCK_EX | LOCK_NB);
    return opened;
}

bool isReadOnly(const fs::path& file) noexcept
{
    struct stat status { };
    // A folder or device is never read-only here, and only the owner's write bit counts.
    return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0;
}

void takePermissionsOf(Handle handle, const fs::path& file) noexcept
{
    struct stat status { };
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // The owner first: changing it clears the set-id bits, which the mode then puts back. A user
    // who may not give the file away may still give it a group of their own.
    if (::fchown(fd(handle), status.st_uid, status.st_gid) != 0)
        (void)::fchown(fd(handle), static_cast<uid_t>(-1), status.st_gid);
    (void)::fchmod(fd(handle), status.st_mode & 07777);
}

bool cloneFile(const fs::path& from, const fs::path& to) noexcept
{
#ifdef FICLONE
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool cloned = false;
    if (target >= 0) {
        cloned = ::ioctl(target, FICLONE, source) == 0;
        ::close(target);
        // O_EXCL above made this file new and empty, so removing it leaves `to` as it was found.
        if (!cloned)
            ::unlink(to.c_str());
    }
    ::close(source);
    return cloned;
#else
    (void)from;
    (void)to;
    return false;
#endif
}

KernelCopy copyInKernel(const fs::path& from, Handle to, std::uintmax_t& copied, std::error_code& error) noexcept
{
    copied = 0;
#ifdef __linux__
    // A source it cannot open is left to the caller's own read, whose message names it.
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return KernelCopy::Unsupported;
    KernelCopy result = KernelCopy::Copied;
    for (;;) {
        // With null offsets both descriptors' positions advance, so each pass goes on where the
        // last stopped and the bytes land from `to`'s current position; a return of 0 is the
        // source's end.
        const ssize_t count = ::copy_file_range(source, nullptr, fd(to), nullptr, std::size_t {1} << 30, 0);
        if (count > 0) {
            copied += static_cast<std::uintmax_t>(count);
            continue;
        }
        if (count == 0)
            break;
        if (errno == EINTR)
            continue;
        // Refused before a byte moved: the file systems or the kernel cannot copy between these.
        if (copied == 0
            && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF
                || errno == EPERM))
            result = KernelCopy::Unsupported;
        else {
            // Once a byte has moved, even the kinds of error above give Failed, because
            // Unsupported promises nothing written.
            error = lastError();
            result = KernelCopy::Failed;
        }
        break;
    }
    ::close(source);
    return result;
#else
    (void)from;
    (void)to;
    (void)error;
    return KernelCopy::Unsupported;
#endif
}

bool writeAll(Handle handle, std::int64_t position, std::string_view bytes, std::error_code& error)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A negative position writes where the file stands; otherwise pwrite at position + done,
        // so 10 bytes at 100 after a partial write of 4 resume as 6 bytes at 104.
        const ssize_t written = position < 0
            ? ::write(fd(handle), bytes.data() + done, bytes.size() - done)
            : ::pwrite(fd(handle), bytes.data() + done, bytes.size() - done, static_cast<off_t>(position + done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = lastError();
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool readAt(Handle handle, std::uint64_t position, char* buffer, std::size_t count, std::size_t& done,
            std::error_code& error)
{
    done = 0;
    while (done < count) {
        const ssize_t read = ::pread(fd(handle), buffer + done, count - done, static_cast<off_t>(position + done));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            error = lastError();
            return false;
        }
        // End of file: done stays below count and the call still succeeds.
        if (read == 0)
            break;
        done += static_cast<std::size_t>(read);
    }
    return true;
}

bool fileSize(Handle handle, std::uint64_t& size, std::error_code& error)
{
    struct stat status { };
    if (::fstat(fd(handle), &status) != 0) {
        error = lastError();
        return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool truncate(Handle handle, std::uint64_t size, std::error_code& error)
{
    if (::ftruncate(fd(handle), static_cast<off_t>(size)) == 0)
        return true;
    error = lastError();
    return false;
}

bool flush(Handle handle, std::error_code& error)
{
    if (::fsync(fd(handle)) == 0)
        return true;
    error = lastError();
    return false;
}

// Offset and length 0 cover the whole file; SYNC_FILE_RANGE_WRITE starts write-back without
// waiting, and its result is ignored.
void startWriting([[maybe_unused]] Handle handle) noexcept
{
#ifdef __linux__
    ::sync_file_range(fd(handle), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool close(Handle handle, std::error_code& error)
{
    // On this system the descriptor is gone whatever close reports.
    if (::close(fd(handle)) == 0)
        return true;
    error = lastError();
    return false;
}

bool replace(const fs::path& from, const fs::path& to, bool writeThrough, std::error_code& error)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = lastError();
        return false;
    }
    if (writeThrough)
        flushFolder(to.has_parent_path() ? to.parent_path() : fs::path("."));
    return true;
}

bool move(const fs::path& from, const fs::path& to, std::error_code& error)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = lastError();
    return false;
}

bool flushByName(const fs::path& file, std::error_code& error)
{
    const int opened = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0) {
        error = lastError();
        return false;
    }
    // fdatasync writes the data and what is needed to read it back, not times.
    const bool flushed = ::fdatasync(opened) == 0;
    if (!flushed)
        error = lastError();
    ::close(opened);
    return flushed;
}

void flushFolder(const fs::path& folder) noexcept
{
    // A refused open or fsync is ignored, as the header allows.
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened >= 0) {
        ::fsync(opened);
        ::close(opened);
    }
}

std::error_code ioError()
{
    return std::error_code(EIO, std::system_category());
}

std::uintmax_t linkCount(const fs::path& file, std::error_code& error)
{
    // The library calls serve here, reporting through `error` instead of throwing.
    return fs::hard_link_count(file, error);
}

void setWriteTime(const fs::path& path, fs::file_time_type time, std::error_code& error)
{
    fs::last_write_time(path, time, error);
}

} // namespace native

} // namespace quelvane::platform

#include "common/platform/AbandonedWrites.h"

#include "common/platform/FaultInjection.h"
#include "common/platform/Files.h"

#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// A writer holds its file open without leave to delete it: the removal fails while it writes.
bool removeIfUnheld(const fs::path& file)
{
    std::error_code error;
    return fs::remove(file, error) && !error;
}
#else
// A writer holds a lock on its file while it writes; a file that can be locked was left. Removed
// only while still the file that was locked, so that nothing else of that name goes with it.
bool removeIfUnheld(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened { };
    struct stat named { };
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(file.c_str(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && S_ISREG(named.st_mode))
        removed = ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}
#endif

} // namespace

int removeAbandonedWrites(const fs::path& target) noexcept
{
    int removed = 0;
    try {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (!isAsideOf(it->path(), target) || injectedFailure(FileOperation::Delete, it->path()))
                continue;
            if (removeIfUnheld(it->path()))
                ++removed;
        }
    } catch (...) {
        // A name that cannot be converted, memory: the leftovers wait for the next run.
    }
    return removed;
}

} // namespace quelvane::platform

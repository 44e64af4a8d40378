#pragma once

#include <filesystem>
#include <string>

// The system's own lock on a file: taken at once or refused, never waited for, and let go with
// the object or with a process that dies holding it, so that no stale lock is ever left behind.
// It only keeps out others who lock the same file; what the file stands for is the caller's.
namespace quelvane::platform {

class FileLock {
public:
    enum class Access {
        Create, // opened to read and write, made (hidden where the system hides files) when missing
        CreateOrRead, // as Create; where this user may not write, a file already there is opened to read
        Read, // a file already there, opened to read; never made
    };
    enum class Opened { Yes, Missing, Failed };
    enum class Locked { Yes, Refused, Failed };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Missing when the file is not there and was not made; Failed for any other refusal, with
    // failure() saying why.
    Opened open(const std::filesystem::path& file, Access access);
    // Refused when another holder's lock excludes this one; Failed when the system could not
    // lock at all, with failure() saying why.
    Locked tryLock(bool exclusive);
    // Closes the file, and so lets its lock go.
    void release() noexcept;

    // The system's reason for the last Missing or Failed, as a phrase to follow a colon.
    const std::string& failure() const { return failure_; }

private:
    std::string failure_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace quelvane::platform

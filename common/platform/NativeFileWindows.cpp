#include "common/platform/NativeFile.h"

#include <algorithm>
#include <windows.h>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace native {

namespace {

std::error_code lastError()
{
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

HANDLE win(Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

Handle ours(HANDLE handle)
{
    return reinterpret_cast<Handle>(handle);
}

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t largestPiece = std::size_t(1) << 30;

bool seek(HANDLE handle, std::uint64_t position, std::error_code& error)
{
    LARGE_INTEGER at {};
    at.QuadPart = static_cast<LONGLONG>(position);
    if (SetFilePointerEx(handle, at, nullptr, FILE_BEGIN))
        return true;
    error = lastError();
    return false;
}

} // namespace

OpenResult openExclusive(const fs::path& file, Access access, Handle& handle, std::error_code& error)
{
    const DWORD rights = access == Access::ReadOnly ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
    // Share mode 0: no other handle, of this process or another (the host's), may open the file
    // meanwhile, and none that is open lets this one in.
    const HANDLE opened
        = CreateFileW(file.c_str(), rights, 0, nullptr, access == Access::CreateNew ? CREATE_NEW : OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        switch (const DWORD code = GetLastError()) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return OpenResult::Exists;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return OpenResult::Missing;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return OpenResult::Held;
        default:
            error = std::error_code(static_cast<int>(code), std::system_category());
            return OpenResult::Failed;
        }
    }
    handle = ours(opened);
    return OpenResult::Opened;
}

Handle createNew(const fs::path& file, std::error_code& error)
{
    const HANDLE opened
        = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        error = lastError();
        return noHandle;
    }
    return ours(opened);
}

bool isReadOnly(const fs::path& file) noexcept
{
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A file made in a folder inherits the folder's access rules, as the file it replaces did when
// it was made; rules set on that file alone are not carried over.
void takePermissionsOf(Handle, const fs::path&) noexcept { }

// NTFS has no reflink; a copy is written.
bool cloneFile(const fs::path&, const fs::path&) noexcept
{
    return false;
}

KernelCopy copyInKernel(const fs::path&, Handle, std::uintmax_t& copied, std::error_code&) noexcept
{
    copied = 0;
    return KernelCopy::Unsupported;
}

bool writeAll(Handle handle, std::int64_t position, std::string_view bytes, std::error_code& error)
{
    if (position >= 0 && !seek(win(handle), static_cast<std::uint64_t>(position), error))
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min(bytes.size() - done, largestPiece));
        if (!WriteFile(win(handle), bytes.data() + done, piece, &written, nullptr)) {
            error = lastError();
            return false;
        }
        if (written == 0) {
            error = std::error_code(ERROR_WRITE_FAULT, std::system_category());
            return false;
        }
        done += written;
    }
    return true;
}

bool readAt(Handle handle, std::uint64_t position, char* buffer, std::size_t count, std::size_t& done,
            std::error_code& error)
{
    done = 0;
    if (!seek(win(handle), position, error))
        return false;
    while (done < count) {
        DWORD read = 0;
        const DWORD piece = static_cast<DWORD>(std::min(count - done, largestPiece));
        if (!ReadFile(win(handle), buffer + done, piece, &read, nullptr)) {
            error = lastError();
            return false;
        }
        if (read == 0)
            break;
        done += read;
    }
    return true;
}

bool fileSize(Handle handle, std::uint64_t& size, std::error_code& error)
{
    LARGE_INTEGER found {};
    if (!GetFileSizeEx(win(handle), &found)) {
        error = lastError();
        return false;
    }
    size = static_cast<std::uint64_t>(found.QuadPart);
    return true;
}

bool truncate(Handle handle, std::uint64_t size, std::error_code& error)
{
    if (!seek(win(handle), size, error))
        return false;
    if (SetEndOfFile(win(handle)))
        return true;
    error = lastError();
    return false;
}

bool flush(Handle handle, std::error_code& error)
{
    if (FlushFileBuffers(win(handle)))
        return true;
    error = lastError();
    return false;
}

void startWriting(Handle) noexcept
{
    // Windows writes changed bytes out on its own schedule and offers no call to hurry it.
}

bool close(Handle handle, std::error_code& error)
{
    if (CloseHandle(win(handle)))
        return true;
    error = lastError();
    return false;
}

bool replace(const fs::path& from, const fs::path& to, bool writeThrough, std::error_code& error)
{
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (writeThrough ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(from.c_str(), to.c_str(), flags))
        return true;
    error = lastError();
    return false;
}

bool move(const fs::path& from, const fs::path& to, std::error_code& error)
{
    return replace(from, to, true, error);
}

bool flushByName(const fs::path& file, std::error_code& error)
{
    // FlushFileBuffers needs a handle with write access; sharing lets it in beside other readers.
    const HANDLE opened = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        error = lastError();
        return false;
    }
    const bool flushed = FlushFileBuffers(opened) != 0;
    if (!flushed)
        error = lastError();
    CloseHandle(opened);
    return flushed;
}

void flushFolder(const fs::path& folder) noexcept
{
    // A folder opens only with backup semantics, and flushes only with write access; NTFS then
    // writes out the folder's entries. Where that is refused (a share, a folder this user may
    // only read), the renames of the program's own, made with MOVEFILE_WRITE_THROUGH, are on the
    // disk already.
    const HANDLE opened = CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return;
    FlushFileBuffers(opened);
    CloseHandle(opened);
}

std::error_code ioError()
{
    return std::error_code(ERROR_WRITE_FAULT, std::system_category());
}

} // namespace native

namespace {

// A file or folder opened only to read or set its attributes: folders need backup semantics.
class AttributeHandle {
public:
    AttributeHandle(const fs::path& path, DWORD rights)
        : handle_(CreateFileW(path.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr))
    {
    }
    ~AttributeHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    AttributeHandle(const AttributeHandle&) = delete;
    AttributeHandle& operator=(const AttributeHandle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

} // namespace

namespace native {

// std::filesystem::hard_link_count of mingw's library answers 1 whatever the file has.
std::uintmax_t linkCount(const fs::path& file, std::error_code& error)
{
    const AttributeHandle handle(file, 0);
    BY_HANDLE_FILE_INFORMATION information {};
    if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &information)) {
        error = lastError();
        return static_cast<std::uintmax_t>(-1);
    }
    error.clear();
    return information.nNumberOfLinks;
}

// std::filesystem::last_write_time of mingw's library cannot set a folder's time: the C library
// call under it opens files only.
void setWriteTime(const fs::path& path, fs::file_time_type time, std::error_code& error)
{
    const AttributeHandle handle(path, FILE_WRITE_ATTRIBUTES);
    // FILETIME counts 100 ns from 1601; the file clock's epoch is the Unix one.
    const auto sinceUnix = std::chrono::duration_cast<std::chrono::nanoseconds>(
        fs::file_time_type::clock::to_sys(time).time_since_epoch());
    const std::uint64_t ticks = static_cast<std::uint64_t>(sinceUnix.count() / 100) + 116444736000000000ULL;
    FILETIME written {};
    written.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    if (!handle.valid() || !SetFileTime(handle.get(), nullptr, nullptr, &written)) {
        error = lastError();
        return;
    }
    error.clear();
}

} // namespace native

} // namespace quelvane::platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

// The few calls of the system under Files.h and ExclusiveFile.h, one source per system
// (NativeFilePosix.cpp, NativeFileWindows.cpp). They report in std::error_code of
// std::system_category() (errno, or GetLastError on Windows) and never throw: the callers word
// every message once, for every system, through systemErrorText().
namespace quelvane::platform::native {

// A descriptor, or a HANDLE on Windows; -1 is neither.
using Handle = std::intptr_t;
inline constexpr Handle noHandle = -1;

// What opening a file exclusively came to.
enum class OpenResult { Opened, Missing, Exists, Held, Failed };

enum class Access { ReadWrite, ReadOnly, CreateNew };

// The file, held so that no other holder opens it meanwhile: a share mode of none on Windows, a
// flock elsewhere. `error` is set for Failed.
OpenResult openExclusive(const std::filesystem::path& file, Access access, Handle& handle, std::error_code& error);

// A new file for writing that must not exist yet (the aside file of an atomic write).
Handle createNew(const std::filesystem::path& file, std::error_code& error);

// Whether `file` is there and marked so that its owner may not change it: no write permission
// for its owner, or the read-only attribute on Windows. False for a file that is missing or
// cannot be asked about (whoever then writes it meets the system's own refusal).
bool isReadOnly(const std::filesystem::path& file) noexcept;

// Gives the new file behind `handle` the permissions and the owner of `file`, which it is about
// to replace, as far as this user may set them; nothing when `file` is missing, or where new
// files take theirs from their folder as the old one did (Windows).
void takePermissionsOf(Handle handle, const std::filesystem::path& file) noexcept;

// `to`, a new file, made to share the bytes of `from` until either changes (a reflink), where the
// file system offers it; false, with nothing left behind, where it does not.
bool cloneFile(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

// What copying a file within the system came to.
enum class KernelCopy { Copied, Unsupported, Failed };

// The whole of `from` appended to the new file behind `to`, copied by the system without passing
// through this program (copy_file_range on Linux), with `copied` the number of bytes. Unsupported,
// with nothing written, where the system or the file systems cannot (other systems, another file
// system on older kernels) or `from` cannot be opened; Failed, with `error` set, for any other
// failure.
KernelCopy copyInKernel(const std::filesystem::path& from, Handle to, std::uintmax_t& copied,
                        std::error_code& error) noexcept;

// All of `bytes` at `position`, or from where the file stands when `position` is -1; partial
// writes and interruptions retried.
bool writeAll(Handle handle, std::int64_t position, std::string_view bytes, std::error_code& error);

// Up to `count` bytes from `position`; fewer only where the file ends first.
bool readAt(Handle handle, std::uint64_t position, char* buffer, std::size_t count, std::size_t& done,
            std::error_code& error);

bool fileSize(Handle handle, std::uint64_t& size, std::error_code& error);
bool truncate(Handle handle, std::uint64_t size, std::error_code& error);

// The file's bytes to the disk.
bool flush(Handle handle, std::error_code& error);

// Asks the system to start writing the file's changed bytes to disk without waiting for them,
// so that a flush that comes later waits less; a no-op where it cannot.
void startWriting(Handle handle) noexcept;

// The handle is released whatever this reports.
bool close(Handle handle, std::error_code& error);

// Renames over `to`; with `writeThrough`, returns once the new name is on the disk.
bool replace(const std::filesystem::path& from, const std::filesystem::path& to, bool writeThrough,
             std::error_code& error);

// Renames a file or folder over `to`, as a swap moves the tables: the new name reaches the disk
// with the folder's flush where the system has one for folders (flushFolder), and at once where
// it may not (Windows, write-through).
bool move(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// The file's bytes to the disk, by name.
bool flushByName(const std::filesystem::path& file, std::error_code& error);

// The folder's entries to the disk, so that renames in it survive a power cut; nothing where the
// system or the file system refuses it (renames on Windows are write-through besides).
void flushFolder(const std::filesystem::path& folder) noexcept;

// How many names the file has (hard links); sets `error` when it cannot be asked.
std::uintmax_t linkCount(const std::filesystem::path& file, std::error_code& error);

// Sets the time of last writing of a file or a folder; sets `error` when it cannot.
void setWriteTime(const std::filesystem::path& path, std::filesystem::file_time_type time, std::error_code& error);

// The error that a test's injected failure stands for: the system's own "input/output error".
std::error_code ioError();

} // namespace quelvane::platform::native

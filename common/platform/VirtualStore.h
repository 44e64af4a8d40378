#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// Windows redirects the file access of an old 32-bit program that asks for no execution level:
// a write it may not make under a protected folder (Program Files, say) goes to a copy of the
// file in the user's VirtualStore, and from then on the program reads that copy. A 64-bit
// program such as this one is never redirected, so to leave a file where such a host reads it,
// it asks whether the host is redirected and where the copy would be. One source per system
// (VirtualStoreWindows.cpp, VirtualStorePosix.cpp), the path rule in VirtualStore.cpp.
namespace quelvane::platform {

enum class Redirection {
    Unknown, // nothing could be asked (no such window, no right to ask, no such system)
    Off,
    On,
};

// Whether the process that owns the window (a handle as the host passes it) has its file access
// redirected: the virtualization state of its token.
Redirection fileRedirectionOf(std::uint32_t window) noexcept;

// Whether the system redirects writes under this folder at all: only the protected folders of
// the system (Program Files, Program Files (x86), Windows, ProgramData) and what is inside them.
// A copy made in the VirtualStore for any other folder would never be read by the host.
bool isRedirectedLocation(const std::filesystem::path& folder);

// The user's VirtualStore (%LOCALAPPDATA%\VirtualStore); nothing on a system without one or when
// the user's local application data cannot be found.
std::optional<std::filesystem::path> virtualStoreFolder();

// Where Windows keeps the redirected copy of `real` (an absolute path): the store, then the path
// without its drive ("C:\Program Files\X\a.ini" gives <store>\Program Files\X\a.ini). Nothing for a
// path on the network or a relative one, which are never redirected.
std::optional<std::filesystem::path> virtualStoreCopy(const std::filesystem::path& store,
                                                      const std::filesystem::path& real);

} // namespace quelvane::platform

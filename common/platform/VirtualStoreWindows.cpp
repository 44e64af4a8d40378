#include "common/platform/Environment.h"
#include "common/platform/VirtualStore.h"

#include <memory>
#include <type_traits>
#include <windows.h>
// After windows.h, whose types they take.
#include <knownfolders.h>
#include <shlobj.h>

namespace quelvane::platform {

namespace {

struct HandleClose {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleClose>;

struct TaskMemoryFree {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

} // namespace

Redirection fileRedirectionOf(std::uint32_t window) noexcept
{
    // Window handles fit in 32 bits on every Windows, which is why the host can pass one as such.
    const HWND hostWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
    DWORD processId = 0;
    if (GetWindowThreadProcessId(hostWindow, &processId) == 0 || processId == 0)
        return Redirection::Unknown;
    // The limited right is the one a process of the same user is always given, elevated or not.
    const OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return Redirection::Unknown;
    HANDLE tokenHandle = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_QUERY, &tokenHandle))
        return Redirection::Unknown;
    const OwnedHandle token(tokenHandle);
    DWORD enabled = 0;
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenVirtualizationEnabled, &enabled, sizeof enabled, &size))
        return Redirection::Unknown;
    return enabled != 0 ? Redirection::On : Redirection::Off;
}

std::optional<std::filesystem::path> virtualStoreFolder()
{
    // Where Windows itself puts the copies: the user's local (not roaming) application data.
    wchar_t* found = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &found);
    const std::unique_ptr<wchar_t, TaskMemoryFree> owned(found);
    if (SUCCEEDED(result) && found && *found)
        return std::filesystem::path(found) / "VirtualStore";
    if (auto local = environmentPath("LOCALAPPDATA"))
        return *local / "VirtualStore";
    return std::nullopt;
}

} // namespace quelvane::platform

#include "common/platform/Environment.h"
#include "common/platform/VirtualStore.h"

#include <memory>
#include <string>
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
    // The least right that lets the token be read.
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

bool isRedirectedLocation(const std::filesystem::path& folder)
{
    const std::wstring path = folder.lexically_normal().wstring();
    for (const KNOWNFOLDERID* known :
         {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_Windows, &FOLDERID_ProgramData}) {
        wchar_t* found = nullptr;
        const HRESULT result = SHGetKnownFolderPath(*known, KF_FLAG_DEFAULT, nullptr, &found);
        const std::unique_ptr<wchar_t, TaskMemoryFree> owned(found);
        if (FAILED(result) || !found || !*found)
            continue;
        const std::wstring protectedFolder(found);
        const auto length = static_cast<int>(protectedFolder.size());
        // The folder itself or one inside it, whatever the letter case.
        if (path.size() >= protectedFolder.size()
            && (path.size() == protectedFolder.size() || path[protectedFolder.size()] == L'\\')
            && CompareStringOrdinal(path.data(), length, protectedFolder.data(), length, TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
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

/*
 * Chooses how the form goes into the host's window. QUELVANE_EMBEDDING=child or =owned wins. Any
 * other value, or none, falls back to detecting Wine through an ntdll export: Owned under Wine,
 * Child otherwise.
 */
#include "app/win32/HostEmbedding.h"

#include <cwchar>
#include <windows.h>

namespace quelvane::app::win32 {

bool runningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

Embedding chooseEmbedding()
{
    if (const wchar_t* forced = _wgetenv(L"QUELVANE_EMBEDDING")) {
        if (std::wcscmp(forced, L"child") == 0) {
            return Embedding::Child;
        }
        if (std::wcscmp(forced, L"owned") == 0) {
            return Embedding::Owned;
        }
    }
    return runningUnderWine() ? Embedding::Owned : Embedding::Child;
}

} // namespace quelvane::app::win32

#include "app/win32/HtmlHelp.h"

#include "app/form/Messages.h"

#include <system_error>

namespace quelvane::app::win32 {

std::optional<std::string> showHtmlHelp(HWND caller, const std::filesystem::path& file, help::HelpRequest request)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return messages::helpFileMissing(help::displayPath(file));
    }
    using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    constexpr UINT displayToc = 0x0001; // HH_DISPLAY_TOC
    constexpr UINT helpContext = 0x000F; // HH_HELP_CONTEXT
    // Never freed: the viewer's window lives in this process until the program ends.
    static const HMODULE control = LoadLibraryW(L"hhctrl.ocx");
    // Through void(*)(), the one function type that may stand for any other.
    const auto htmlHelp = control
        ? reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void (*)()>(GetProcAddress(control, "HtmlHelpW")))
        : nullptr;
    if (!htmlHelp) {
        return messages::helpViewerMissing(help::displayPath(file));
    }
    const std::wstring path = file.lexically_normal().make_preferred().wstring();
    const HWND viewer = request.kind == help::HelpRequest::Contents
        ? htmlHelp(caller, path.c_str(), displayToc, 0)
        : htmlHelp(caller, path.c_str(), helpContext, static_cast<DWORD_PTR>(request.context));
    if (!viewer) {
        return messages::helpViewerMissing(help::displayPath(file));
    }
    return std::nullopt;
}

} // namespace quelvane::app::win32

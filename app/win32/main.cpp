#include "app/form/FormLogic.h"
#include "app/form/Messages.h"
#include "app/win32/HostEmbedding.h"
#include "app/win32/WideText.h"
#include "app/win32/Win32Form.h"
#include "common/platform/WorkingFolder.h"

#include <exception>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

using namespace quelvane;

namespace {

// The arguments as the host passed them, in UTF-8 whatever the system's code page.
std::vector<std::string> commandLineArguments()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; arguments && i < count; ++i) {
        result.push_back(app::win32::toUtf8(arguments[i]));
    }
    LocalFree(arguments);
    return result;
}

std::filesystem::path executableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Loads common controls 6, which the manifest asks for: the dialogs' controls in the
    // system's visual style.
    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    app::FormSettings settings;
    settings.arguments = commandLineArguments();
    settings.executableFolder = executableFolder();
    // QUELVANE_INI_DIR puts the result report elsewhere than beside the program, so that tests
    // running side by side do not share one Vortimo.ini.
    const wchar_t* reportFolder = _wgetenv(L"QUELVANE_INI_DIR");
    settings.reportFolder
        = reportFolder && *reportFolder ? std::filesystem::path(reportFolder) : settings.executableFolder;
    try {
        settings.workingFolder = platform::defaultWorkingFolder();
    } catch (const std::exception& error) {
        const std::wstring text = app::win32::toWide(app::messages::withFullStop(error.what()));
        const std::wstring title = app::win32::toWide(app::messages::applicationTitle);
        MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }

    app::win32::Win32Form MForm(std::move(settings), store::Store::ofUser(), instance, app::win32::chooseEmbedding());
    MForm.start();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (MForm.preTranslate(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

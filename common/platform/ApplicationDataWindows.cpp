#include "common/Error.h"
#include "common/platform/ApplicationData.h"
#include "common/platform/Environment.h"

#include <memory>
#include <windows.h>
// After windows.h, whose types they take.
#include <knownfolders.h>
#include <shlobj.h>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

struct TaskMemoryFree {
    void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

} // namespace

fs::path applicationDataFolder()
{
    // The user's roaming application data, as the system knows it; %APPDATA% only where the
    // system cannot say (it can be emptied or pointed elsewhere by whoever starts the program).
    wchar_t* found = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &found);
    const std::unique_ptr<wchar_t, TaskMemoryFree> owned(found);
    if (SUCCEEDED(result) && found && *found)
        return fs::path(found) / "Quelvane";
    if (auto appData = environmentPath("APPDATA"))
        return *appData / "Quelvane";
    throw Error("No se sabe dónde guardar los datos del programa: Windows no indica la carpeta de datos de "
                "aplicaciones del usuario y la variable de entorno APPDATA está vacía.");
}

} // namespace quelvane::platform

#include "common/platform/ApplicationData.h"

#include "common/Error.h"

#include <cstdlib>
#include <system_error>

namespace quelvane::platform {

namespace fs = std::filesystem;

fs::path applicationDataFolder()
{
#ifdef _WIN32
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData && *appData)
        return fs::path(appData) / "Quelvane";
    throw Error("No se sabe dónde guardar los datos del programa: la variable de entorno APPDATA está vacía.");
#else
    // A relative XDG_DATA_HOME is invalid and to be ignored, as the XDG base directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        return fs::path(data) / "Quelvane";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "Quelvane";
    throw Error("No se sabe dónde guardar los datos del programa: las variables de entorno XDG_DATA_HOME y HOME "
                "están vacías.");
#endif
}

fs::path backupFolder()
{
    // Made absolute here, so that every backup and every message names one place, wherever the
    // program was started.
    if (const char* overridden = std::getenv("QUELVANE_BACKUP_DIR"); overridden && *overridden) {
        std::error_code error;
        const fs::path absolute = fs::absolute(overridden, error);
        return error ? fs::path(overridden) : absolute;
    }
    return applicationDataFolder() / "backups";
}

fs::path timetableCopyFolder()
{
    return backupFolder() / "timetables";
}

} // namespace quelvane::platform

#include "common/Error.h"
#include "common/platform/ApplicationData.h"
#include "common/platform/Environment.h"

namespace quelvane::platform {

namespace fs = std::filesystem;

fs::path applicationDataFolder()
{
    // A relative XDG_DATA_HOME is invalid and to be ignored, as the XDG base directory rules say.
    if (auto data = environmentPath("XDG_DATA_HOME"); data && data->is_absolute())
        return *data / "Quelvane";
    if (auto home = environmentPath("HOME"))
        return *home / ".local" / "share" / "Quelvane";
    throw Error("No se sabe dónde guardar los datos del programa: las variables de entorno XDG_DATA_HOME y HOME "
                "están vacías.");
}

} // namespace quelvane::platform

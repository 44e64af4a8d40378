#include "common/platform/Environment.h"
#include "common/platform/WorkingFolder.h"

namespace quelvane::platform {

namespace fs = std::filesystem;

fs::path defaultWorkingFolder()
{
    if (auto overridden = environmentPath("QUELVANE_WORKDIR"))
        return *overridden;
    // The host runs under Wine here: its C:\VTEMP is in the Wine prefix.
    fs::path prefix;
    if (auto wine = environmentPath("WINEPREFIX"))
        prefix = *wine;
    else if (auto home = environmentPath("HOME"))
        prefix = *home / ".wine";
    else
        prefix = ".wine";
    return prefix / "drive_c" / "VTEMP";
}

} // namespace quelvane::platform

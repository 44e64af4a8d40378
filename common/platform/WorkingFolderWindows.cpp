/*
 * Returns the QUELVANE_WORKDIR environment path when it is set, otherwise the fixed folder
 * C:\VTEMP.
 */
#include "common/platform/Environment.h"
#include "common/platform/WorkingFolder.h"

namespace quelvane::platform {

std::filesystem::path defaultWorkingFolder()
{
    if (auto overridden = environmentPath("QUELVANE_WORKDIR"))
        return *overridden;
    return L"C:\\VTEMP";
}

} // namespace quelvane::platform

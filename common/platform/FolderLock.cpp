/*
 * Builds the Spanish message for a working folder whose lock is held elsewhere, and throws it as
 * FolderBusy once FolderLock has let go of its own lock file.
 */
#include "common/platform/FolderLock.h"

#include "common/platform/PathText.h"

namespace quelvane::platform {

std::string folderBusyMessage(const std::filesystem::path& workingFolder, FolderBusy::Holder holder)
{
    const std::string folder = "«" + pathText(workingFolder) + "»";
    if (holder == FolderBusy::Holder::Readers)
        return "Una entrega de horarios o una prueba de la carga está en marcha en la carpeta de trabajo " + folder
            + "; espere a que termine.";
    return "Otra carga o restauración está en marcha en la carpeta de trabajo " + folder + "; espere a que termine.";
}

void FolderLock::busy(const std::filesystem::path& workingFolder, FolderBusy::Holder holder)
{
    // The constructors call this, and a throwing constructor never runs the destructor, so the
    // open lock file would otherwise stay held.
    release();
    throw FolderBusy(folderBusyMessage(workingFolder, holder), holder);
}

} // namespace quelvane::platform

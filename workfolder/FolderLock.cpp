/*
 * Puts the folder lock onto the platform file lock kept in the hidden file folderLockName of the
 * working folder. The constructor opens that file with the access its mode allows and then tries
 * the lock once. A refused lock becomes FolderBusy, which says whether a writer or only readers
 * hold the folder. replacingRunUnderWay probes with SharedIfPresent, so it never makes the lock
 * file.
 */
#include "workfolder/FolderLock.h"

#include "common/platform/PathText.h"

namespace quelvane::workfolder {

namespace fs = std::filesystem;

namespace {

// Exclusive gets Create, Shared gets CreateOrRead, and SharedIfPresent falls through to Read, the
// one access that never makes the file.
platform::FileLock::Access accessFor(FolderLock::Mode mode)
{
    using Access = platform::FileLock::Access;
    switch (mode) {
    case FolderLock::Mode::Exclusive:
        return Access::Create;
    case FolderLock::Mode::Shared:
        return Access::CreateOrRead;
    case FolderLock::Mode::SharedIfPresent:
        break;
    }
    return Access::Read;
}

} // namespace

std::string folderBusyMessage(const fs::path& workingFolder, FolderBusy::Holder holder)
{
    const std::string folder = "«" + platform::pathText(workingFolder) + "»";
    if (holder == FolderBusy::Holder::Readers)
        return "Una entrega de horarios o una prueba de la carga está en marcha en la carpeta de trabajo " + folder
            + "; espere a que termine.";
    return "Otra carga o restauración está en marcha en la carpeta de trabajo " + folder + "; espere a que termine.";
}

FolderLock::FolderLock(const fs::path& workingFolder, Mode mode)
    : mode_(mode)
{
    using Lock = platform::FileLock;
    const fs::path file = workingFolder / folderLockName;
    const Lock::Opened opened = lock_.open(file, accessFor(mode));
    // With no lock file, a non-exclusive mode returns without holding any lock and still counts as
    // granted; Exclusive goes on to throw.
    if (opened == Lock::Opened::Missing && mode != Mode::Exclusive)
        return;
    if (opened != Lock::Opened::Yes)
        throw Error("No se pudo abrir el archivo de bloqueo " + platform::pathText(file)
                    + " de la carpeta de trabajo: " + lock_.failure() + ".");
    const bool exclusive = mode == Mode::Exclusive;
    // tryLock does not wait: Yes, Failed and Refused are the only outcomes handled.
    switch (lock_.tryLock(exclusive)) {
    case Lock::Locked::Yes:
        return;
    case Lock::Locked::Failed:
        throw Error("No se pudo bloquear el archivo " + platform::pathText(file)
                    + " de la carpeta de trabajo: " + lock_.failure() + ".");
    case Lock::Locked::Refused:
        break;
    }
    // Refused: a shared lock that the folder still grants means that only readers hold it.
    const FolderBusy::Holder holder = exclusive && lock_.tryLock(false) == Lock::Locked::Yes
        ? FolderBusy::Holder::Readers
        : FolderBusy::Holder::Writer;
    throw FolderBusy(folderBusyMessage(workingFolder, holder), holder);
}

} // namespace quelvane::workfolder

namespace quelvane::workfolder {

bool replacingRunUnderWay(const std::filesystem::path& workingFolder)
{
    try {
        // No lock file means the probe holds nothing and returns false; a probe refused by the
        // folder always reports Writer.
        const FolderLock probe(workingFolder, FolderLock::Mode::SharedIfPresent);
        return false;
    } catch (const FolderBusy& busy) {
        return busy.holder() == FolderBusy::Holder::Writer;
    } catch (const Error&) {
        // A lock file that cannot be opened or locked counts as no replacing run under way.
        return false;
    }
}

} // namespace quelvane::workfolder

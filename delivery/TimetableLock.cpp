/*
 * Takes the lock of one timetable document in the constructor. The store folder is made, and a
 * lock file named from the document's absolute path is opened or created in it. A single lock
 * attempt that never waits then decides the outcome. Failures to open or lock throw Error, while a
 * refusal throws TimetableBusy; nothing is written before the lock is held.
 */
#include "delivery/TimetableLock.h"

#include "common/hash/Sha256.h"
#include "common/platform/PathText.h"
#include "store/StoreFolders.h"

namespace quelvane::delivery {

namespace fs = std::filesystem;

TimetableLock::TimetableLock(const fs::path& store, const fs::path& document)
{
    using Lock = platform::FileLock;
    // The lock file lives inside `store`, so the folder has to exist before open can create it.
    store::ensureFolder(store);
    // Named by the document's absolute path, which may hold any character and run long.
    const fs::path file = store
        / platform::pathFromText(".quelvane-lock-"
                                 + hash::sha256Hex(platform::pathText(platform::absolutePath(document))).substr(0, 32));
    // The name keeps 32 hex digits of the SHA-256, so every document gives one short fixed-length
    // name.
    if (lock_.open(file, Lock::Access::Create) != Lock::Opened::Yes)
        throw Error("No se pudo abrir el archivo de bloqueo " + platform::pathText(file) + " del documento de horario "
                    + platform::pathText(document) + ": " + lock_.failure() + ". No se ha cambiado nada.");
    switch (lock_.tryLock(true)) {
    case Lock::Locked::Yes:
        return;
    case Lock::Locked::Failed:
        throw Error("No se pudo bloquear el archivo " + platform::pathText(file) + " del documento de horario "
                    + platform::pathText(document) + ": " + lock_.failure() + ". No se ha cambiado nada.");
    // Refused means another run holds the lock: it leaves the switch and reaches the busy throw
    // below.
    case Lock::Locked::Refused:
        break;
    }
    throw TimetableBusy("Otra entrega de horarios está escribiendo el documento de horario «"
                        + platform::pathText(document)
                        + "», o se está devolviendo a su sitio una copia suya; espere a que termine y vuelva a "
                          "intentarlo. No se ha cambiado nada.");
}

} // namespace quelvane::delivery

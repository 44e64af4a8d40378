#include "workfolder/StoreFolders.h"

#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/platform/RandomSuffix.h"
#include "workfolder/BackupManifest.h"

#include <chrono>
#include <system_error>

namespace quelvane::workfolder {

namespace fs = std::filesystem;

void ensureFolder(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return;
    if (folder.has_parent_path() && folder.parent_path() != folder)
        ensureFolder(folder.parent_path());
    if (!platform::createFolder(folder) && !fs::is_directory(folder, error))
        throw Error("No se pudo crear la carpeta " + platform::pathText(folder)
                    + ": ya hay un archivo con ese nombre.");
}

std::vector<fs::path> idFolders(const fs::path& store)
{
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(store, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && idTimeMs(platform::pathText(it->path().filename())))
            folders.push_back(it->path());
    }
    return folders;
}

StoreFolder newIdFolder(const fs::path& store)
{
    using namespace std::chrono;
    ensureFolder(store);
    StoreFolder made;
    made.createdMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    for (const fs::path& folder : idFolders(store))
        if (const auto earlier = idTimeMs(platform::pathText(folder.filename())); earlier && *earlier >= made.createdMs)
            made.createdMs = *earlier + 1;
    for (int attempt = 0;; ++attempt) {
        made.id = idTime(made.createdMs) + "-" + platform::randomSuffix(4);
        made.folder = store / made.id;
        if (platform::createFolder(made.folder))
            return made;
        if (attempt == 10)
            throw Error("No se pudo crear la carpeta " + platform::pathText(made.folder) + ": ya existe.");
    }
}

} // namespace quelvane::workfolder

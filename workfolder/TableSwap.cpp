#include "workfolder/TableSwap.h"

#include "common/Error.h"
#include "common/hash/Crc32c.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/platform/RandomSuffix.h"
#include "common/platform/SystemErrorText.h"
#include "common/text/Text.h"
#include "workfolder/SwapRecord.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>

namespace quelvane::workfolder {

namespace fs = std::filesystem;

namespace {

// The random part of the hidden folders' names.
constexpr std::size_t hiddenSuffixLength = 12;

// The start of what a run says when a file that it built in its staging folder is gone or changed
// before the swap: another program took or wrote it, and what is left must not come in.
std::string stagedFileLost(const std::string& workingFolder, const std::string& name, const std::string& run,
                           bool changed)
{
    return "El archivo nuevo " + name + " que preparó esta " + run + " " + (changed ? "ha cambiado" : "ha desaparecido")
        + " antes de ponerlo en su sitio: otro programa ha tocado la carpeta de trabajo «" + workingFolder
        + "» durante la " + run;
}

} // namespace

std::vector<std::string> filesToReplace(const fs::path& workingFolder, const std::vector<std::string>& fileNames)
{
    std::set<std::string> wanted;
    for (const std::string& name : fileNames)
        wanted.insert(text::upperAscii(name));
    std::vector<std::string> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(workingFolder, error)) {
        const std::string name = platform::pathText(entry.path().filename());
        if (entry.is_regular_file() && wanted.contains(text::upperAscii(name)))
            found.push_back(name);
    }
    if (error)
        throw Error("No se pudo leer la carpeta de trabajo " + platform::pathText(workingFolder) + ": "
                    + platform::systemErrorText(error) + ".");
    std::sort(found.begin(), found.end());
    return found;
}

// Held open for exclusive use, none of them can be in use by another program; they are let go
// before anything moves, as a file held open cannot be renamed everywhere. Opened only to read:
// exclusive use needs no more, and a dry run in a folder the user may only read gets as far.
void checkNotInUse(const fs::path& workingFolder, const std::vector<std::string>& names)
{
    std::vector<platform::ExclusiveFile> held;
    held.reserve(names.size());
    for (const std::string& name : names)
        held.emplace_back(workingFolder / name, platform::ExclusiveFile::Mode::ReadOnly);
}

namespace {

// The staging folders, and the half-written records of a swap, of runs stopped by force.
std::vector<fs::path> abandonedStaging(const fs::path& workingFolder)
{
    const std::string recordTemporary = "." + std::string(swapRecordName) + ".";
    std::vector<fs::path> abandoned;
    std::error_code error;
    for (fs::directory_iterator it(workingFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = platform::pathText(it->path().filename());
        std::error_code entryError;
        if (it->is_symlink(entryError))
            continue;
        if ((name.starts_with(intakeStagingPrefix) || name.starts_with(restoreStagingPrefix))
            && it->is_directory(entryError))
            abandoned.push_back(it->path());
        else if (name.starts_with(recordTemporary) && name.ends_with(".tmp") && it->is_regular_file(entryError))
            abandoned.push_back(it->path());
    }
    return abandoned;
}

} // namespace

void removeAbandonedStaging(const fs::path& workingFolder)
{
    for (const fs::path& path : abandonedStaging(workingFolder))
        platform::discardFolder(path);
}

bool abandonedStagingLeft(const fs::path& workingFolder)
{
    return !abandonedStaging(workingFolder).empty();
}

ScratchFolder::ScratchFolder(const fs::path& parent, std::string_view prefix, std::string_view mark)
{
    for (int attempt = 0;; ++attempt) {
        const fs::path path = parent / (std::string(prefix) + platform::randomSuffix(hiddenSuffixLength));
        shown_ = mark.empty() ? platform::ShownFolder(path) : platform::ShownFolder(path, parent, std::string(mark));
        if (platform::createFolder(path, shown_.shown(path)))
            return;
        if (attempt == 10)
            throw Error("No se pudo crear la carpeta temporal " + shown_.shown(path) + ": ya existe.");
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!keep_)
        platform::discardFolder(path());
}

std::vector<StagedFile> stagedFiles(const platform::ShownFolder& stagingFolder,
                                    const std::vector<std::string>& fileNames, const std::vector<std::string>& required)
{
    std::vector<StagedFile> staged;
    for (const std::string& name : fileNames) {
        const fs::path file = stagingFolder.path() / name;
        std::error_code error;
        if (!fs::is_regular_file(fs::symlink_status(file, error))) {
            if (std::find(required.begin(), required.end(), name) != required.end())
                throw Error(stagedFileLost(stagingFolder.shown(stagingFolder.path()), name, "carga", false)
                            + "; vuelva a intentarlo cuando no haya otro programa trabajando en esa carpeta.");
            continue;
        }
        hash::Crc32c crc;
        const std::uintmax_t size = platform::readFilePieces(
            file, [&crc](std::string_view piece) { crc.update(piece); }, stagingFolder.shown(file));
        staged.push_back({name, size, {}, crc.value()});
    }
    return staged;
}

namespace {

// Every staged file still the one the run built, before anything moves: a staging folder that
// another program emptied or changed must not put its remains in place of the tables.
void checkStaged(const fs::path& workingFolder, const platform::ShownFolder& stagingFolder, const SwapIn& in)
{
    for (const StagedFile& file : in.staged) {
        std::error_code error;
        const bool there = fs::is_regular_file(fs::symlink_status(stagingFolder.path() / file.name, error));
        if (there && stagedFileIntact(stagingFolder, file))
            continue;
        throw Error(stagedFileLost(platform::pathText(workingFolder), file.name,
                                   in.owner.kind == "restore" ? "restauración" : "carga", there)
                    + ". No se ha cambiado nada en ella; vuelva a intentarlo cuando no haya "
                      "otro programa trabajando en esa carpeta.");
    }
}

} // namespace

void swapTables(const fs::path& workingFolder, const platform::ShownFolder& staging,
                const std::vector<std::string>& fileNames, const SwapIn& in, const RenameFile& rename)
{
    const fs::path& stagingFolder = staging.path();
    const std::vector<std::string> oldFiles = filesToReplace(workingFolder, fileNames);
    checkNotInUse(workingFolder, oldFiles);
    checkStaged(workingFolder, staging, in);

    // The aside folder is named in the record before it is made, so that no run stopped in
    // between leaves one that nothing would ever remove.
    const fs::path aside = workingFolder / (".quelvane-aside-" + platform::randomSuffix(hiddenSuffixLength));
    const SwapRecord record {.owner = in.owner,
                             .startedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count(),
                             .aside = platform::pathText(aside.filename()),
                             .staging = platform::pathText(stagingFolder.filename()),
                             .outgoing = oldFiles,
                             .incoming = in.staged,
                             .centre = in.centre};
    // Until the record is on disk nothing moves; from then on only a run that finishes or undoes
    // the swap removes it and the aside folder.
    beginSwap(workingFolder, record);
    try {
        if (!platform::createFolder(aside))
            throw Error("No se pudo crear la carpeta temporal " + platform::pathText(aside) + ": ya existe.");
        for (const std::string& name : oldFiles)
            rename(workingFolder / name, aside / name);
        // The old files' new names on disk too: a power cut must not leave them nowhere.
        platform::syncFolder(aside);
        for (const StagedFile& file : in.staged)
            rename(stagingFolder / file.name, workingFolder / file.name);
        platform::syncFolder(workingFolder);
        settleCentreRecord(workingFolder, record, true);
        markSwapDone(workingFolder);
    } catch (const std::exception& failure) {
        try {
            rollBackSwap(workingFolder, stagingFolder, record, rename);
        } catch (const std::exception&) {
            throw Error(
                platform::errorMessage(failure)
                + " No se pudieron devolver las tablas anteriores a su sitio; la próxima carga o restauración en "
                  "esta carpeta terminará el cambio o las devolverá. Mientras, están en "
                + platform::pathText(aside) + ".");
        }
        throw;
    }
    endSwap(workingFolder, record);
}

void swapTables(const fs::path& workingFolder, const platform::ShownFolder& staging,
                const std::vector<std::string>& fileNames, const SwapIn& in)
{
    swapTables(workingFolder, staging, fileNames, in, [&staging](const fs::path& from, const fs::path& to) {
        platform::renameFile(from, to, staging.shown(from));
    });
}

} // namespace quelvane::workfolder

#include "delivery/TimetableCopies.h"

#include "common/Error.h"
#include "common/hash/Sha256.h"
#include "common/platform/AbandonedWrites.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/FaultInjection.h"
#include "common/platform/Files.h"
#include "common/platform/HeldFile.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"
#include "delivery/TimetableLock.h"
#include "store/StoreFolders.h"

#include <chrono>
#include <future>
#include <system_error>

namespace quelvane::delivery {

namespace fs = std::filesystem;

namespace {

// Why a copy is not there as its manifest says, or nothing when it is.
std::optional<std::string> damage(const TimetableCopy& copy)
{
    std::error_code error;
    if (!fs::is_regular_file(copy.file(), error))
        return "falta el archivo " + platform::pathText(copy.file());
    hash::Sha256 digest;
    std::uintmax_t size = 0;
    try {
        size = platform::readFilePieces(copy.file(), [&digest](std::string_view piece) { digest.update(piece); });
    } catch (const Error& failure) {
        return failure.what();
    }
    if (size != copy.size || digest.finishHex() != copy.sha256)
        return "el archivo " + platform::pathText(copy.file()) + " no es el que se guardó";
    return std::nullopt;
}

std::string notReplaced(const fs::path& document, const fs::path& store, const std::exception& failure)
{
    return "No se ha cambiado el documento de horario " + platform::pathText(document)
        + ", porque no se pudo guardar una copia suya en " + platform::pathText(store) + ": "
        + platform::errorMessage(failure);
}

struct SourceStamp {
    std::uintmax_t size = 0;
    fs::file_time_type written;
    bool operator==(const SourceStamp&) const = default;
};

SourceStamp stampOf(const fs::path& file)
{
    std::error_code error;
    return {fs::file_size(file, error), fs::last_write_time(file, error)};
}

struct FileDigest {
    std::uintmax_t size = 0;
    std::string sha256;
};

// A file of its own, never a second name of the document: a program that still has the old
// document open may write to it after the new one took its name, and would change the copy too.
FileDigest copyOf(const fs::path& document, const fs::path& copy, platform::Flush flush)
{
    hash::Sha256 digest;
    FileDigest result;
    result.size = platform::copyFile(
        document, copy, [&](std::string_view piece) { digest.update(piece); }, flush);
    result.sha256 = digest.finishHex();
    return result;
}

// The copy made on a thread of its own, on the second core, while this one writes the new
// document: for a large centre the old document is over a hundred megabytes, which copied and
// hashed here would add a fifth to the whole delivery. Its flush is left for complete(), so that
// the disk writes it meanwhile. Where a test counts this thread's file operations, it is made
// here when asked for.
std::future<FileDigest> copyMeanwhile(const fs::path& document, const fs::path& copy)
{
    if (!platform::faultInjectionActive()) {
        try {
            return std::async(std::launch::async, copyOf, document, copy, platform::Flush::Later);
        } catch (const std::system_error&) {
            // No thread to be had: made here when asked for, as under a test.
        }
    }
    return std::async(std::launch::deferred, copyOf, document, copy, platform::Flush::Later);
}

} // namespace

struct PendingTimetableCopy::State {
    fs::path store;
    TimetableCopy copy;
    SourceStamp copied;
    // Held until the manifest is written, so that no other run takes the folder for one that a
    // stopped run left.
    std::optional<store::UnfinishedFolders> unfinished;
    std::future<FileDigest> copying;
    bool kept = false;

    // A copy not yet begun is never begun; one under way is let finish before its folder goes.
    void stopCopying() noexcept
    {
        if (copying.valid() && copying.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            copying.wait();
        copying = {};
    }
};

PendingTimetableCopy::PendingTimetableCopy(const fs::path& store, const fs::path& document)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.store = store;
    s.copy.document = platform::absolutePath(document);
    // On Windows a program that holds the document open without sharing it stops its copy and its
    // replacement alike: asked first, so that the school hears why.
    if (platform::heldByAnotherProgram(document, platform::HeldFrom::Replacing))
        throw platform::FileInUse("No se ha cambiado el documento de horario " + platform::pathText(document)
                                  + ": está abierto por otro programa; ciérrelo y vuelva a intentarlo.");
    try {
        s.unfinished.emplace(store, store::timetableManifestName);
        store::StoreFolder made = store::newIdFolder(store);
        s.copy.id = std::move(made.id);
        s.copy.createdMs = made.createdMs;
        s.copy.folder = std::move(made.folder);
        s.copied = stampOf(s.copy.document);
        s.copying = copyMeanwhile(s.copy.document, s.copy.file());
    } catch (const std::exception& failure) {
        s.stopCopying();
        if (!s.copy.folder.empty())
            platform::discardFolder(s.copy.folder);
        throw Error(notReplaced(document, store, failure));
    }
}

PendingTimetableCopy::~PendingTimetableCopy()
{
    if (state_ && !state_->kept)
        discard();
}

const TimetableCopy& PendingTimetableCopy::complete()
{
    State& s = *state_;
    try {
        FileDigest digest = s.copying.get();
        // Another program may have saved the document while it was being copied: copied afresh.
        if (stampOf(s.copy.document) != s.copied) {
            platform::removeFile(s.copy.file());
            digest = copyOf(s.copy.document, s.copy.file(), platform::Flush::Now);
        } else {
            platform::syncFileData(s.copy.file());
        }
        s.copy.size = digest.size;
        s.copy.sha256 = std::move(digest.sha256);
        platform::syncFolder(s.copy.folder);
        platform::atomicWriteFile(s.copy.folder / store::timetableManifestName, store::timetableManifestText(s.copy));
        platform::syncFolder(s.store);
    } catch (const std::exception& failure) {
        discard();
        throw Error(notReplaced(s.copy.document, s.store, failure));
    }
    s.unfinished.reset();
    s.kept = true;
    return s.copy;
}

void PendingTimetableCopy::discard() noexcept
{
    State& s = *state_;
    s.stopCopying();
    if (s.copy.folder.empty())
        return;
    // The manifest first: should the rest not all go, what stays is never listed or restored,
    // and the next copy made in the store removes it.
    std::error_code ignored;
    fs::remove(s.copy.folder / store::timetableManifestName, ignored);
    platform::discardFolder(s.copy.folder);
    s.unfinished.reset();
    s.kept = false;
}

void refuseLinkedDocument(const fs::path& document, const std::string& refusal)
{
    std::error_code error;
    if (!fs::is_symlink(document, error))
        return;
    const fs::path target = fs::read_symlink(document, error);
    throw Error(refusal + ": " + platform::pathText(document) + " es un enlace simbólico"
                + (error ? std::string() : " a " + platform::pathText(target))
                + ", y el documento de horario no se escribe a través de enlaces. Ponga en su lugar el archivo "
                  "mismo, o bórrelo, y vuelva a intentarlo. No se ha cambiado nada.");
}

TimetableRestore restoreTimetable(const fs::path& store, const std::string& id)
{
    const std::string untouched = " No se ha cambiado nada.";
    std::error_code error;
    if (!store::idTimeMs(id) || id.find_first_of("/\\") != std::string::npos || !fs::is_directory(store / id, error))
        throw Error("No hay ninguna copia de documento de horario con el identificador «" + id + "» en "
                    + platform::pathText(store) + "; quelvane-cli timetables las muestra." + untouched);
    const std::optional<TimetableCopy> copy = store::readTimetableCopy(store / id);
    if (!copy)
        throw Error("La copia de documento de horario " + id + " está dañada: su registro "
                    + platform::pathText(store / id / store::timetableManifestName)
                    + " falta o no es el que se escribió." + untouched);
    const fs::path target = copy->document;
    if (!fs::is_directory(target.parent_path(), error))
        throw Error("No se puede devolver la copia " + id + " a " + platform::pathText(target) + ": la carpeta "
                    + platform::pathText(target.parent_path()) + " no existe." + untouched);
    // Kept as a copy first, the document in place is replaced by no other run meanwhile.
    const TimetableLock lock(store, target);
    if (const auto why = damage(*copy))
        throw Error("La copia de documento de horario " + id + " está dañada: " + *why + "." + untouched);
    refuseLinkedDocument(target, "No se puede devolver la copia " + id + " a su sitio");
    platform::removeAbandonedWrites(target);

    platform::requireReplaceable(target);
    TimetableRestore result {*copy, std::nullopt};
    std::optional<PendingTimetableCopy> current;
    if (fs::is_regular_file(target, error)) {
        current.emplace(store, target);
        const TimetableCopy& kept = current->complete();
        if (kept.sha256 == copy->sha256)
            current->discard();
        else
            result.previous = kept;
    }
    try {
        platform::AtomicFileWriter writer(target);
        platform::readFilePieces(copy->file(), [&writer](std::string_view piece) { writer.write(piece); });
        writer.commit();
    } catch (const std::exception& failure) {
        if (current)
            current->discard();
        throw Error("No se pudo devolver la copia " + id + " a " + platform::pathText(target) + ": "
                    + platform::errorMessage(failure) + untouched);
    }
    if (result.previous)
        store::pruneTimetableCopies(store, target, result.previous->id);
    return result;
}

} // namespace quelvane::delivery

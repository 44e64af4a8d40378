#include "delivery/TimetableCopies.h"

#include "common/Error.h"
#include "common/hash/Sha256.h"
#include "common/platform/FaultInjection.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"
#include "common/text/CheckedText.h"
#include "workfolder/BackupManifest.h"
#include "workfolder/StoreFolders.h"

#include <algorithm>
#include <future>
#include <system_error>

namespace quelvane::delivery {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string_view> manifestKeys = {"time", "document", "size", "sha256"};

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

std::optional<TimetableCopy> readCopy(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_regular_file(folder / timetableManifestName, error))
        return std::nullopt;
    std::optional<std::map<std::string, std::string>> entries;
    try {
        entries = text::readCheckedText(platform::readFile(folder / timetableManifestName), manifestKeys);
    } catch (const Error&) {
        return std::nullopt;
    }
    if (!entries || entries->size() != manifestKeys.size())
        return std::nullopt;
    TimetableCopy copy;
    copy.id = folder.filename().string();
    copy.folder = folder;
    copy.createdMs = workfolder::idTimeMs(copy.id).value_or(0);
    const std::string& document = entries->at("document");
    copy.document = fs::path(std::u8string(document.begin(), document.end()));
    copy.sha256 = entries->at("sha256");
    try {
        copy.size = std::stoull(entries->at("size"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return copy;
}

std::string manifestText(const TimetableCopy& copy)
{
    return text::checkedText({{"time", workfolder::isoUtcTime(copy.createdMs)},
                              {"document", platform::pathText(copy.document)},
                              {"size", std::to_string(copy.size)},
                              {"sha256", copy.sha256}});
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

FileDigest digestOf(const fs::path& file)
{
    hash::Sha256 digest;
    FileDigest result;
    result.size = platform::readFilePieces(file, [&](std::string_view piece) { digest.update(piece); });
    result.sha256 = digest.finishHex();
    return result;
}

// The digest taken on a thread of its own, on the second core, while this one writes the new
// document: for a large centre the old document is over a hundred megabytes, which hashed here
// would add a fifth to the whole delivery. Where a test counts this thread's file operations,
// it is taken here when asked for.
std::future<FileDigest> digestMeanwhile(const fs::path& file)
{
    if (!platform::faultInjectionActive()) {
        try {
            return std::async(std::launch::async, digestOf, file);
        } catch (const std::system_error&) {
            // No thread to be had: taken here when asked for, as under a test.
        }
    }
    return std::async(std::launch::deferred, digestOf, file);
}

} // namespace

struct PendingTimetableCopy::State {
    fs::path store;
    TimetableCopy copy;
    SourceStamp copied;
    bool completed = false;
    bool kept = false;
    // The copy is a second name of the document's own file until the new document takes the
    // name: then the store holds the only name of the old file, and no bytes were moved.
    bool linked = false;
    // The linked copy's digest, being taken.
    std::future<FileDigest> linkedDigest;

    // Where the file system allows it, a second name costs nothing however large the document;
    // elsewhere (another drive, a file system without links) the bytes are copied.
    void keepBytes()
    {
        copied = stampOf(copy.document);
        std::error_code error;
        fs::create_hard_link(copy.document, copy.file(), error);
        if (error) {
            copyBytes(platform::Flush::Later);
            return;
        }
        linked = true;
        linkedDigest = digestMeanwhile(copy.file());
    }

    // The linked copy's digest is no longer wanted; its file is left alone until the thread that
    // reads it has stopped.
    void forgetDigest() noexcept
    {
        if (linkedDigest.valid())
            linkedDigest.wait();
        linkedDigest = {};
    }

    // The document's bytes into the copy, hashed as they pass. Its flush is left for complete(),
    // so that the disk writes it while the new document is being made.
    void copyBytes(platform::Flush flush)
    {
        copied = stampOf(copy.document);
        platform::AtomicFileWriter writer(copy.file());
        hash::Sha256 digest;
        copy.size = platform::readFilePieces(copy.document, [&](std::string_view piece) {
            digest.update(piece);
            writer.write(piece);
        });
        copy.sha256 = digest.finishHex();
        writer.commit(flush);
    }
};

PendingTimetableCopy::PendingTimetableCopy(const fs::path& store, const fs::path& document)
    : state_(std::make_unique<State>())
{
    state_->store = store;
    try {
        workfolder::StoreFolder made = workfolder::newIdFolder(store);
        state_->copy.id = std::move(made.id);
        state_->copy.createdMs = made.createdMs;
        state_->copy.folder = std::move(made.folder);
        state_->copy.document = platform::absolutePath(document);
        state_->keepBytes();
    } catch (const std::exception& failure) {
        state_->forgetDigest();
        if (!state_->copy.folder.empty())
            platform::discardFolder(state_->copy.folder);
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
        // Another program may have saved the document while the new one was being made.
        // A document written in place changed a linked copy with it: its bytes are copied afresh.
        if (stampOf(s.copy.document) != s.copied) {
            s.forgetDigest();
            if (s.linked)
                fs::remove(s.copy.file());
            s.linked = false;
            s.copyBytes(platform::Flush::Now);
        }
        if (s.linked) {
            FileDigest digest = s.linkedDigest.get();
            s.copy.size = digest.size;
            s.copy.sha256 = std::move(digest.sha256);
        } else {
            platform::syncFileData(s.copy.file());
        }
        platform::syncFolder(s.copy.folder);
        platform::atomicWriteFile(s.copy.folder / timetableManifestName, manifestText(s.copy));
        platform::syncFolder(s.store);
    } catch (const std::exception& failure) {
        discard();
        throw Error(notReplaced(s.copy.document, s.store, failure));
    }
    s.completed = true;
    s.kept = true;
    return s.copy;
}

void PendingTimetableCopy::discard() noexcept
{
    state_->forgetDigest();
    // The manifest first: should the rest not all go, what stays is never listed or restored.
    std::error_code ignored;
    fs::remove(state_->copy.folder / timetableManifestName, ignored);
    platform::discardFolder(state_->copy.folder);
    state_->kept = false;
}

std::vector<TimetableCopy> listTimetableCopies(const fs::path& store)
{
    std::vector<TimetableCopy> copies;
    for (const fs::path& folder : workfolder::idFolders(store))
        if (std::optional<TimetableCopy> copy = readCopy(folder))
            copies.push_back(std::move(*copy));
    std::sort(copies.begin(), copies.end(), [](const TimetableCopy& a, const TimetableCopy& b) { return a.id > b.id; });
    return copies;
}

std::vector<TimetableCopy> listTimetableCopies(const fs::path& store, const fs::path& document)
{
    const fs::path wanted = platform::absolutePath(document);
    std::vector<TimetableCopy> copies = listTimetableCopies(store);
    std::erase_if(copies, [&](const TimetableCopy& copy) { return platform::absolutePath(copy.document) != wanted; });
    return copies;
}

void pruneTimetableCopies(const fs::path& store, const fs::path& document, std::string_view spared) noexcept
{
    try {
        const std::vector<TimetableCopy> copies = listTimetableCopies(store, document);
        for (std::size_t i = keptTimetableCopies; i < copies.size(); ++i)
            if (copies[i].id != spared)
                platform::discardFolder(copies[i].folder);
    } catch (...) {
        // The copies are a safety net, not a result: one left over is no failure.
    }
}

TimetableRestore restoreTimetable(const fs::path& store, const std::string& id)
{
    const std::string untouched = " No se ha cambiado nada.";
    std::error_code error;
    if (!workfolder::idTimeMs(id) || id.find_first_of("/\\") != std::string::npos
        || !fs::is_directory(store / id, error))
        throw Error("No hay ninguna copia de documento de horario con el identificador «" + id + "» en "
                    + platform::pathText(store) + "; quelvane-cli timetables las muestra." + untouched);
    const std::optional<TimetableCopy> copy = readCopy(store / id);
    if (!copy)
        throw Error("La copia de documento de horario " + id + " está dañada: su registro "
                    + platform::pathText(store / id / timetableManifestName) + " falta o no es el que se escribió."
                    + untouched);
    if (const auto why = damage(*copy))
        throw Error("La copia de documento de horario " + id + " está dañada: " + *why + "." + untouched);
    const fs::path target = copy->document;
    if (!fs::is_directory(target.parent_path(), error))
        throw Error("No se puede devolver la copia " + id + " a " + platform::pathText(target) + ": la carpeta "
                    + platform::pathText(target.parent_path()) + " no existe." + untouched);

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
        pruneTimetableCopies(store, target, result.previous->id);
    return result;
}

} // namespace quelvane::delivery

#include "common/platform/Files.h"

#include "common/Error.h"
#include "common/platform/FaultInjection.h"
#include "common/platform/HeldFile.h"
#include "common/platform/NativeFile.h"
#include "common/platform/PathText.h"
#include "common/platform/RandomSuffix.h"
#include "common/platform/SystemErrorText.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

// Why a stream could not open a file: the C library's open sets errno; a stream that failed
// otherwise left it at 0. Windows' C library calls a file that another program holds without
// sharing a lack of permission, which would send the school to check permissions for nothing.
std::string openFailure(const fs::path& file, int error)
{
    if (error == EACCES && heldByAnotherProgram(file, HeldFrom::Reading))
        return errnoText(EBUSY);
    return error == 0 ? std::string("el sistema no dio el motivo") : errnoText(error);
}

constexpr std::size_t asideSuffixLength = 8;
// The largest piece in which readFilePieces reads a file.
constexpr std::size_t maximumPiece = 1024 * 1024;
constexpr std::string_view asideExtension = ".tmp";

// How messages name the file: as the caller says, or by its path.
std::string nameOf(const fs::path& file, const std::string& shown)
{
    return shown.empty() ? pathText(file) : shown;
}

// True, with `error` set as the system would, when a test makes this operation fail.
bool refused(FileOperation operation, const fs::path& file, std::error_code& error)
{
    if (!injectedFailure(operation, file))
        return false;
    error = native::ioError();
    return true;
}

bool refused(FileOperation operation, const fs::path& file)
{
    std::error_code ignored;
    return refused(operation, file, ignored);
}

std::string injectedReason()
{
    return systemErrorText(native::ioError());
}

// A file marked read-only is one somebody wants kept as it is; replacing it by rename would
// succeed on POSIX systems regardless, so the mark is honoured here, the same on every system.
void refuseReadOnly(const fs::path& target, const std::string& shown = {})
{
    if (native::isReadOnly(target))
        throw Error("El archivo " + nameOf(target, shown)
                    + " es de solo lectura y no se ha cambiado. Si debe poder sustituirse, quítele la marca de solo "
                      "lectura (en Windows, en las Propiedades del archivo; en Linux, con chmod u+w) y repita la "
                      "operación.");
}

// A directory opens as a file on some systems and then reads as nonsense (or as an endless size).
void refuseFolder(const fs::path& file, const std::string& shown)
{
    std::error_code ignored;
    if (fs::is_directory(file, ignored))
        throw Error("No se pudo abrir el archivo " + nameOf(file, shown)
                    + ": en su lugar hay una carpeta con ese nombre. Bórrela o cámbiele el nombre si no es necesaria.");
}

} // namespace

void atomicWriteFile(const fs::path& target, std::string_view bytes, Flush flush, const std::string& shown)
{
    AtomicFileWriter writer(target, shown);
    writer.write(bytes);
    writer.commit(flush);
}

AtomicFileWriter::AtomicFileWriter(const fs::path& target, const std::string& shown)
    : target_(target)
    , folder_(target.has_parent_path() ? target.parent_path() : fs::path("."))
    , aside_(folder_
             / pathFromText("." + pathText(target.filename()) + "." + randomSuffix(asideSuffixLength)
                            + std::string(asideExtension)))
    , shown_(shown)
    , failure_("No se pudo escribir el archivo " + nameOf(target, shown) + ": ")
{
    refuseReadOnly(target_, shown_);
    std::error_code error;
    // Made new, never truncated: a file of that name is not ours to overwrite.
    if (!refused(FileOperation::Create, aside_, error))
        handle_ = native::createNew(aside_, error);
    if (handle_ == native::noHandle)
        throw Error(failure_ + systemErrorText(error));
    pending_ = true;
    // Before any byte is in it, so that a private file's bytes are never readable by others.
    native::takePermissionsOf(handle_, target_);
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

void AtomicFileWriter::discard() noexcept
{
    if (!pending_)
        return;
    pending_ = false;
    std::error_code ignored;
    if (handle_ != native::noHandle)
        native::close(std::exchange(handle_, native::noHandle), ignored);
    fs::remove(aside_, ignored);
}

void AtomicFileWriter::write(std::string_view bytes)
{
    if (!pending_)
        throw Error(failure_ + "la escritura ya había terminado.");
    std::error_code error;
    bool written = false;
    // A failure injected by a test comes after half of the bytes, as on a disk that fills up.
    if (refused(FileOperation::Write, aside_, error)) {
        std::error_code ignored;
        native::writeAll(handle_, -1, bytes.substr(0, bytes.size() / 2), ignored);
    } else {
        written = native::writeAll(handle_, -1, bytes, error);
    }
    if (!written) {
        discard();
        throw Error(failure_ + systemErrorText(error));
    }
}

std::optional<std::uintmax_t> AtomicFileWriter::copyFrom(const fs::path& from)
{
    if (!pending_)
        throw Error(failure_ + "la escritura ya había terminado.");
    // To the fault seam the copy is what a copy through write() is: the source opened and read,
    // the copy written.
    if (refused(FileOperation::Open, from)) {
        discard();
        throw Error("No se pudo abrir el archivo " + nameOf(from, {}) + ": " + injectedReason() + ".");
    }
    if (refused(FileOperation::Read, from)) {
        discard();
        throw Error("No se pudo leer el archivo " + nameOf(from, {}) + ".");
    }
    std::error_code error;
    if (!refused(FileOperation::Write, aside_, error)) {
        std::uintmax_t copied = 0;
        switch (native::copyInKernel(from, handle_, copied, error)) {
        case native::KernelCopy::Copied:
            return copied;
        case native::KernelCopy::Unsupported:
            return std::nullopt;
        case native::KernelCopy::Failed:
            break;
        }
    }
    discard();
    throw Error(failure_ + systemErrorText(error));
}

void AtomicFileWriter::commit(Flush flush)
{
    if (!pending_)
        throw Error(failure_ + "la escritura ya había terminado.");
    std::error_code error;
    if (flush == Flush::Later)
        native::startWriting(handle_);
    const bool flushed
        = flush == Flush::Later || (!refused(FileOperation::Flush, aside_, error) && native::flush(handle_, error));
    std::error_code closeError;
    // The handle is released whatever closing reports.
    const bool closed = native::close(std::exchange(handle_, native::noHandle), closeError)
        && !refused(FileOperation::Close, aside_, closeError);
    if (!flushed || !closed) {
        discard();
        throw Error(failure_ + systemErrorText(flushed ? closeError : error));
    }
    try {
        // It may have been marked while the new bytes were written.
        refuseReadOnly(target_, shown_);
    } catch (...) {
        discard();
        throw;
    }
    if (refused(FileOperation::Rename, target_, error)
        || !native::replace(aside_, target_, flush == Flush::Now, error)) {
        discard();
        throw Error(failure_ + systemErrorText(error));
    }
    pending_ = false;
}

void requireReplaceable(const fs::path& target)
{
    refuseReadOnly(target);
}

fs::path absoluteAsGiven(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

fs::path absolutePath(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return path;
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

bool isAsideOf(const fs::path& file, const fs::path& target)
{
    const std::string name = pathText(file.filename());
    const std::string prefix = "." + pathText(target.filename()) + ".";
    if (name.size() != prefix.size() + asideSuffixLength + asideExtension.size() || !name.starts_with(prefix)
        || !name.ends_with(asideExtension))
        return false;
    const std::string_view suffix = std::string_view(name).substr(prefix.size(), asideSuffixLength);
    return std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

std::string readFile(const fs::path& file)
{
    if (refused(FileOperation::Open, file))
        throw Error("No se pudo abrir el archivo " + pathText(file) + ": " + injectedReason() + ".");
    refuseFolder(file, {});
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw Error("No se pudo abrir el archivo " + pathText(file) + ": " + openFailure(file, errno) + ".");
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(bytes.data(), size);
    }
    if (!in || refused(FileOperation::Read, file))
        throw Error("No se pudo leer el archivo " + pathText(file) + ".");
    return bytes;
}

FileReader::FileReader(const fs::path& file, const std::string& shown)
    : file_(file)
    , shown_(nameOf(file, shown))
    , buffer_(64 * 1024)
{
    if (refused(FileOperation::Open, file))
        throw Error("No se pudo abrir el archivo " + shown_ + ": " + injectedReason() + ".");
    refuseFolder(file, shown_);
    in_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    errno = 0;
    in_.open(file, std::ios::binary);
    if (!in_)
        throw Error("No se pudo abrir el archivo " + shown_ + ": " + openFailure(file, errno) + ".");
}

std::size_t FileReader::read(char* buffer, std::size_t size)
{
    if (!started_) {
        started_ = true;
        if (refused(FileOperation::Read, file_))
            throw Error("No se pudo leer el archivo " + shown_ + ".");
    }
    if (size == 0 || in_.eof())
        return 0;
    in_.read(buffer, static_cast<std::streamsize>(size));
    if (in_.bad() || (!in_ && !in_.eof()))
        throw Error("No se pudo leer el archivo " + shown_ + ".");
    return static_cast<std::size_t>(in_.gcount());
}

std::uintmax_t readFilePieces(const fs::path& file, const std::function<void(std::string_view)>& use,
                              const std::string& shown)
{
    FileReader reader(file, shown);
    // Up to a megabyte: the tables that a run hashes or copies run to tens of megabytes, and a call
    // to the system for every 64 kB of them cost more than the pages of a larger piece. A small
    // file gets a piece of its own size (a size that changed meanwhile only costs reads), and the
    // piece is never cleared first: every run reads several files, and touching a megabyte of new
    // pages for each cost more than reading the smaller ones.
    std::error_code error;
    const std::uintmax_t expected = fs::file_size(file, error);
    const std::size_t size
        = error ? maximumPiece : static_cast<std::size_t>(std::clamp<std::uintmax_t>(expected, 1, maximumPiece));
    const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(size);
    std::uintmax_t total = 0;
    while (const std::size_t count = reader.read(piece.get(), size)) {
        use(std::string_view(piece.get(), count));
        total += count;
    }
    return total;
}

void syncFileData(const fs::path& file, const std::string& shown)
{
    const std::string failure = "No se pudo guardar en el disco el archivo " + nameOf(file, shown) + ": ";
    std::error_code error;
    if (refused(FileOperation::Flush, file, error) || !native::flushByName(file, error))
        throw Error(failure + systemErrorText(error) + ".");
}

namespace {

// A copy that the system made (a reflink, or its own copy of the bytes), read back for `seen` and
// flushed when asked; removed again when either fails, so that no copy is left unfinished.
std::uintmax_t readBackCopy(const fs::path& to, const std::function<void(std::string_view)>& seen, Flush flush)
{
    try {
        const std::uintmax_t size = readFilePieces(to, seen);
        if (flush == Flush::Now)
            syncFileData(to);
        return size;
    } catch (...) {
        std::error_code ignored;
        fs::remove(to, ignored);
        throw;
    }
}

} // namespace

std::uintmax_t copyFile(const fs::path& from, const fs::path& to, const std::function<void(std::string_view)>& seen,
                        Flush flush)
{
    // A reflink where the file system offers one: the bytes need no writing, only reading for `seen`.
    std::error_code error;
    if (refused(FileOperation::Create, to, error))
        throw Error("No se pudo crear el archivo " + pathText(to) + ": " + systemErrorText(error) + ".");
    if (native::cloneFile(from, to))
        return readBackCopy(to, seen, flush);
    AtomicFileWriter copy(to);
    if (copy.copyFrom(from)) {
        // Copied by the system, which costs a fraction of passing every byte through this
        // program: `seen` is shown the bytes of the copy, read back.
        copy.commit(Flush::Later);
        return readBackCopy(to, seen, flush);
    }
    const std::uintmax_t size = readFilePieces(from, [&](std::string_view piece) {
        copy.write(piece);
        seen(piece);
    });
    // The name is flushed by the caller, with those of the other files of the folder.
    copy.commit(Flush::Later);
    if (flush == Flush::Now)
        syncFileData(to);
    return size;
}

bool linkFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    if (injectedFailure(FileOperation::Link, to))
        error = std::make_error_code(std::errc::io_error);
    else
        fs::create_hard_link(from, to, error);
    if (!error)
        return true;
    if (error == std::errc::cross_device_link || error == std::errc::operation_not_permitted
        || error == std::errc::not_supported || error == std::errc::operation_not_supported
        || error == std::errc::function_not_supported || error == std::errc::too_many_links)
        return false;
    throw Error("No se pudo enlazar el archivo " + pathText(from) + " como " + pathText(to) + ": "
                + systemErrorText(error) + ".");
}

void removeFile(const fs::path& file, const std::string& shown)
{
    std::error_code error;
    if (injectedFailure(FileOperation::Delete, file))
        error = std::make_error_code(std::errc::io_error);
    else
        fs::remove(file, error);
    if (error)
        throw Error("No se pudo borrar el archivo " + nameOf(file, shown) + ": " + systemErrorText(error) + ".");
}

void renameFile(const fs::path& from, const fs::path& to, const std::string& shownFrom)
{
    std::error_code error;
    if (injectedFailure(FileOperation::Rename, from))
        error = std::make_error_code(std::errc::io_error);
    else
        native::move(from, to, error);
    if (error)
        throw Error("No se pudo mover el archivo " + nameOf(from, shownFrom) + " a " + pathText(to) + ": "
                    + systemErrorText(error) + ".");
}

bool createFolder(const fs::path& folder, const std::string& shown)
{
    std::error_code error;
    bool created = false;
    if (injectedFailure(FileOperation::Create, folder))
        error = std::make_error_code(std::errc::io_error);
    else
        created = fs::create_directory(folder, error);
    if (error)
        throw Error("No se pudo crear la carpeta " + nameOf(folder, shown) + ": " + systemErrorText(error) + ".");
    return created;
}

void discardFolder(const fs::path& folder) noexcept
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void syncFolder(const fs::path& folder)
{
    native::flushFolder(folder);
}

std::uintmax_t linkCount(const std::filesystem::path& file, std::error_code& error)
{
    return native::linkCount(file, error);
}

void setWriteTime(const std::filesystem::path& path, std::filesystem::file_time_type time, std::error_code& error)
{
    native::setWriteTime(path, time, error);
}

} // namespace quelvane::platform

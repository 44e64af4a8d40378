#include "common/platform/ExclusiveFile.h"

#include "common/platform/FaultInjection.h"
#include "common/platform/NativeFile.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"

#include <string>
#include <utility>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

std::string closedMessage(const std::string& file)
{
    return "El archivo " + file + " ya está cerrado.";
}

std::string failed(const char* what, const std::string& file, const std::error_code& error)
{
    return std::string("No se pudo ") + what + " el archivo " + file + ": " + systemErrorText(error) + ".";
}

// True, with `error` set as the system would, when a test makes this operation fail.
bool refused(FileOperation operation, const fs::path& file, std::error_code& error)
{
    if (!injectedFailure(operation, file))
        return false;
    error = native::ioError();
    return true;
}

native::Access accessOf(ExclusiveFile::Mode mode)
{
    switch (mode) {
    case ExclusiveFile::Mode::ReadOnly:
        return native::Access::ReadOnly;
    case ExclusiveFile::Mode::CreateNew:
        return native::Access::CreateNew;
    case ExclusiveFile::Mode::ReadWrite:
        break;
    }
    return native::Access::ReadWrite;
}

} // namespace

ExclusiveFile::ExclusiveFile(const fs::path& file, Mode mode, const std::string& shown)
    : path_(file)
    , shown_(shown.empty() ? pathText(file) : shown)
{
    std::error_code error;
    native::Handle handle = native::noHandle;
    const FileOperation operation = mode == Mode::CreateNew ? FileOperation::Create : FileOperation::Open;
    const native::OpenResult result = refused(operation, file, error)
        ? native::OpenResult::Failed
        : native::openExclusive(file, accessOf(mode), handle, error);
    switch (result) {
    case native::OpenResult::Opened:
        handle_ = handle;
        return;
    case native::OpenResult::Exists:
        throw Error("No se pudo crear el archivo " + shown_ + ": ya existe.");
    case native::OpenResult::Missing:
        throw Error("No existe el archivo " + shown_ + ".");
    case native::OpenResult::Held:
        throw FileInUse("El archivo " + shown_ + " está abierto por otro programa.");
    case native::OpenResult::Failed:
        break;
    }
    throw Error(failed("abrir", shown_, error));
}

ExclusiveFile::~ExclusiveFile()
{
    release();
}

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept
    : path_(std::move(other.path_))
    , shown_(std::move(other.shown_))
    , handle_(std::exchange(other.handle_, native::noHandle))
{
}

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept
{
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        shown_ = std::move(other.shown_);
        handle_ = std::exchange(other.handle_, native::noHandle);
    }
    return *this;
}

std::string ExclusiveFile::readAll()
{
    if (!isOpen())
        throw Error(closedMessage(shown_));
    std::error_code error;
    std::uint64_t size = 0;
    if (refused(FileOperation::Read, path_, error) || !native::fileSize(handle_, size, error))
        throw Error(failed("leer", shown_, error));
    // The size is a hint only: the loop stops at the real end, and grows when the file did. The
    // byte beyond it lets the read that finds the end land in place, where growing the string
    // would copy a large table once more.
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t done = 0;
    while (true) {
        if (done == bytes.size())
            bytes.resize(bytes.size() + 4096);
        std::size_t read = 0;
        if (!native::readAt(handle_, done, bytes.data() + done, bytes.size() - done, read, error))
            throw Error(failed("leer", shown_, error));
        if (read == 0)
            break;
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

std::uint64_t ExclusiveFile::size()
{
    if (!isOpen())
        throw Error(closedMessage(shown_));
    std::error_code error;
    std::uint64_t size = 0;
    if (!native::fileSize(handle_, size, error))
        throw Error(failed("leer", shown_, error));
    return size;
}

std::size_t ExclusiveFile::readAt(std::uint64_t position, char* buffer, std::size_t count)
{
    if (!isOpen())
        throw Error(closedMessage(shown_));
    std::error_code error;
    std::size_t done = 0;
    if (refused(FileOperation::Read, path_, error) || !native::readAt(handle_, position, buffer, count, done, error))
        throw Error(failed("leer", shown_, error));
    return done;
}

void ExclusiveFile::replaceContent(std::string_view bytes, Flush flush)
{
    // Written over the old bytes and only then cut to length: a failure half-way leaves the old
    // tail in place instead of an empty file.
    writeAt(0, bytes);
    finish(bytes.size(), flush);
}

void ExclusiveFile::writeAt(std::uint64_t position, std::string_view bytes)
{
    if (!isOpen())
        throw Error(closedMessage(shown_));
    std::error_code error;
    const auto at = static_cast<std::int64_t>(position);
    // A failure injected by a test comes after half of the bytes, as on a disk that fills up.
    if (refused(FileOperation::Write, path_, error)) {
        std::error_code ignored;
        native::writeAll(handle_, at, bytes.substr(0, bytes.size() / 2), ignored);
        throw Error(failed("escribir", shown_, error));
    }
    if (!native::writeAll(handle_, at, bytes, error))
        throw Error(failed("escribir", shown_, error));
}

void ExclusiveFile::finish(std::uint64_t size, Flush flush)
{
    if (!isOpen())
        throw Error(closedMessage(shown_));
    std::error_code error;
    if (!native::truncate(handle_, size, error))
        throw Error(failed("escribir", shown_, error));
    if (flush == Flush::Later) {
        native::startWriting(handle_);
        return;
    }
    if (refused(FileOperation::Flush, path_, error) || !native::flush(handle_, error))
        throw Error(failed("escribir", shown_, error));
}

void ExclusiveFile::close()
{
    if (!isOpen())
        return;
    // Closing releases the hold; the handle is gone whatever closing reports.
    std::error_code error;
    const bool closed = native::close(std::exchange(handle_, native::noHandle), error);
    if (!closed || refused(FileOperation::Close, path_, error))
        throw Error("No se pudo cerrar el archivo " + shown_ + ".");
}

void ExclusiveFile::release() noexcept
{
    std::error_code ignored;
    if (isOpen())
        native::close(std::exchange(handle_, native::noHandle), ignored);
}

} // namespace quelvane::platform

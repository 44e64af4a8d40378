/*
 * Turns system failures into Spanish phrases for the user. commonErrnoText holds the errno table
 * that both systems share. systemErrorText sends system_category codes to each system's
 * systemCodeText and reads every other category as errno. errorMessage tests the exception's
 * dynamic type, from the program's own Error down to bad_alloc, and falls back to what().
 */
#include "common/platform/SystemErrorText.h"

#include "common/Error.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorCodes.h"

#include <cerrno>
#include <filesystem>
#include <new>

namespace quelvane::platform {

namespace detail {

std::optional<std::string> commonErrnoText(int errorNumber)
{
    // Unlisted numbers give nullopt, so each system's errnoText can try its own cases and then
    // fall back to the number itself.
    switch (errorNumber) {
    case ENOSPC:
        return "no queda espacio libre en el disco; libere espacio y vuelva a intentarlo";
    case EROFS:
        return "el disco solo admite lectura; use una carpeta en la que se pueda escribir";
    case EACCES:
    case EPERM:
        return "no hay permiso para ello; revise los permisos de la carpeta y del archivo";
    case ENAMETOOLONG:
        return "el nombre o la ruta es demasiado largo; use una carpeta con una ruta más corta";
    case ENOENT:
        return "no existe el archivo o alguna carpeta de su ruta";
    case ENOTDIR:
        return "una parte de la ruta es un archivo y no una carpeta";
    case EISDIR:
        return "es una carpeta y no un archivo";
    case EEXIST:
        return "ya existe un archivo o una carpeta con ese nombre";
    case EBUSY:
    case ETXTBSY:
        return "otro programa lo está usando; ciérrelo y vuelva a intentarlo";
    // Only EAGAIN gets the "locked" wording; EBUSY and ETXTBSY above say "in use".
    case EAGAIN:
        return "otro programa lo tiene bloqueado; ciérrelo y vuelva a intentarlo";
    case EIO:
        return "error de lectura o escritura en el disco";
    case EMFILE:
    case ENFILE:
        return "hay demasiados archivos abiertos a la vez";
    case ENOMEM:
        return "no hay memoria suficiente";
    case EXDEV:
        return "el origen y el destino están en discos distintos";
    case ENOTEMPTY:
        return "la carpeta no está vacía";
    case EFBIG:
        return "el archivo es demasiado grande para este disco";
    case ELOOP:
        return "la ruta tiene demasiados enlaces simbólicos encadenados";
    case EINVAL:
        return "el sistema no admite esta operación con ese nombre o en esa carpeta";
    case ENODEV:
    case ENXIO:
        return "el disco o dispositivo no está disponible";
    case ENOTSUP:
        return "el sistema de archivos de esa carpeta no lo admite";
    case EMLINK:
        return "el archivo tiene demasiados enlaces";
    case ETIMEDOUT:
        return "el disco de red no responde";
    case EINTR:
        return "la operación se interrumpió";
    default:
        return std::nullopt;
    }
}

} // namespace detail

std::string systemErrorText(const std::error_code& error)
{
    // system_category holds errno values on POSIX and GetLastError codes on Windows, so the
    // per-system function decides. Any other category, generic_category included, is read as an
    // errno number.
    if (error.category() == std::system_category())
        return detail::systemCodeText(error.value());
    return errnoText(error.value());
}

std::string errorMessage(const std::exception& error)
{
    // The program's own errors are already written for the user, so their text is returned
    // unchanged and before any other test.
    if (dynamic_cast<const Error*>(&error) != nullptr)
        return error.what();
    // filesystem_error derives from system_error, so it must be tested first. In the other order
    // the path would be lost from the message.
    if (const auto* fileError = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        std::string message = "No se pudo usar ";
        message += fileError->path1().empty() ? std::string("un archivo")
                                              : "«" + platform::pathText(fileError->path1()) + "»";
        // Example: «C:\VTEMP\A.DBF» with ENOSPC gives "No se pudo usar «C:\VTEMP\A.DBF»: no queda
        // espacio libre en el disco; libere espacio y vuelva a intentarlo."
        return message + ": " + systemErrorText(fileError->code()) + ".";
    }
    if (const auto* systemError = dynamic_cast<const std::system_error*>(&error))
        return "Error del sistema: " + systemErrorText(systemError->code()) + ".";
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return "No hay memoria suficiente para terminar; cierre otros programas y vuelva a intentarlo.";
    // Any other exception's own text, as it stands.
    return error.what();
}

} // namespace quelvane::platform

/*
 * On Windows errnoText knows only the shared errno table. Windows' own codes go through
 * systemCodeText instead: most are mapped onto the errno wording of the shared table, some get
 * texts of their own, and the rest fall back to the code number. lastSystemErrorText feeds it
 * GetLastError.
 */
#include "common/platform/SystemErrorCodes.h"
#include "common/platform/SystemErrorText.h"

#include <cerrno>
#include <windows.h>

namespace quelvane::platform {

std::string errnoText(int errorNumber)
{
    if (auto text = detail::commonErrnoText(errorNumber))
        return *text;
    // No Windows-only errno cases, so anything outside the table is reported by number.
    return "error del sistema número " + std::to_string(errorNumber);
}

std::string lastSystemErrorText()
{
    // GetLastError must be read right after the failing call, before another call in between
    // replaces it.
    return detail::systemCodeText(static_cast<int>(GetLastError()));
}

namespace detail {

// Not in every SDK's headers.
constexpr DWORD errorDiskQuotaExceeded = 1295;

// The codes of GetLastError that file operations give, in the same words as their errno
// counterparts, so that a message reads alike on every system.
std::string systemCodeText(int code)
{
    // The int is cast back to DWORD to match the unsigned ERROR_ constants.
    switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        // Each * below relies on the named errno staying in commonErrnoText's switch. Taking one
        // out of it would dereference an empty optional.
        return *commonErrnoText(ENOENT);
    case ERROR_INVALID_DRIVE:
        return "no existe esa unidad de disco";
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE:
        return *commonErrnoText(EACCES);
    case ERROR_SHARING_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return *commonErrnoText(EBUSY);
    case ERROR_LOCK_VIOLATION:
        return *commonErrnoText(EAGAIN);
    case ERROR_DELETE_PENDING:
        return "el archivo se está borrando; vuelva a intentarlo en unos segundos";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return *commonErrnoText(ENOSPC);
    // Same wording as EDQUOT on POSIX, so a full quota reads alike on both systems.
    case errorDiskQuotaExceeded:
        return "se ha llenado el espacio de disco que se le permite a este usuario";
    case ERROR_WRITE_PROTECT:
        return "el disco está protegido contra escritura; use una carpeta en la que se pueda escribir";
    case ERROR_NOT_READY:
        // The question suits a drive whose medium is missing, such as a removable disk.
        return "la unidad no está preparada (¿falta el disco o la memoria USB?)";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
        return *commonErrnoText(EIO);
    case ERROR_FILENAME_EXCED_RANGE:
        return *commonErrnoText(ENAMETOOLONG);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return "el nombre o la ruta tiene caracteres que Windows no admite";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return *commonErrnoText(EEXIST);
    case ERROR_DIRECTORY:
        return "una parte de la ruta no es una carpeta";
    case ERROR_DIR_NOT_EMPTY:
        return *commonErrnoText(ENOTEMPTY);
    case ERROR_NOT_SAME_DEVICE:
        return *commonErrnoText(EXDEV);
    case ERROR_TOO_MANY_OPEN_FILES:
        return *commonErrnoText(EMFILE);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return *commonErrnoText(ENOMEM);
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
        // The wording differs slightly from POSIX ESTALE's ("ya no está"), since these codes also
        // arise on a first access.
        return "la carpeta de red no está disponible";
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return *commonErrnoText(ENOTSUP);
    case ERROR_INVALID_PARAMETER:
        return *commonErrnoText(EINVAL);
    default:
        // "de Windows" marks a code from GetLastError, which a reader can tell apart from the
        // errno fallback "error del sistema número N".
        return "error de Windows número " + std::to_string(code);
    }
}

} // namespace detail

} // namespace quelvane::platform

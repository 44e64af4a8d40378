/*
 * errnoText tries the shared table first, then the errno numbers only POSIX has, and finally
 * reports the bare number. On POSIX, system_category codes and the last error are all errno
 * values, so lastSystemErrorText and systemCodeText both pass through errnoText.
 */
#include "common/platform/SystemErrorCodes.h"
#include "common/platform/SystemErrorText.h"

#include <cerrno>

namespace quelvane::platform {

std::string errnoText(int errorNumber)
{
    if (auto text = detail::commonErrnoText(errorNumber))
        return *text;
    switch (errorNumber) {
    case EDQUOT:
        return "se ha llenado el espacio de disco que se le permite a este usuario";
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return "la carpeta de red ya no está disponible";
    case EOPNOTSUPP:
        return "el sistema de archivos de esa carpeta no lo admite";
    default:
        // An unlisted number N gives "error del sistema número N".
        return "error del sistema número " + std::to_string(errorNumber);
    }
}

std::string lastSystemErrorText()
{
    // errno must be read before any other call in between can change it.
    return errnoText(errno);
}

namespace detail {

std::string systemCodeText(int code)
{
    return errnoText(code);
}

} // namespace detail

} // namespace quelvane::platform

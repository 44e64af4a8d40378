#include "common/platform/SystemErrorText.h"

#include "common/Error.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <system_error>

namespace quelvane::platform {
namespace {

namespace fs = std::filesystem;

// The same reason whether it comes as errno, as an error_code of either category, or inside a
// standard library exception; never the system's English text.
TEST(SystemErrorText, OneSpanishReasonPerError)
{
    struct Case {
        int errorNumber;
        const char* reason;
    };
    const Case cases[] = {
        {ENOSPC, "no queda espacio libre en el disco; libere espacio y vuelva a intentarlo"},
        {EROFS, "el disco solo admite lectura; use una carpeta en la que se pueda escribir"},
        {EACCES, "no hay permiso para ello; revise los permisos de la carpeta y del archivo"},
        {ENAMETOOLONG, "el nombre o la ruta es demasiado largo; use una carpeta con una ruta más corta"},
        {4095, "error del sistema número 4095"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorNumber);
        EXPECT_EQ(errnoText(c.errorNumber), c.reason);
        EXPECT_EQ(systemErrorText(std::error_code(c.errorNumber, std::generic_category())), c.reason);
        // The system's own codes are errno values on POSIX only; Windows' are tested apart.
        if (std::filesystem::path::preferred_separator == '/') {
            EXPECT_EQ(systemErrorText(std::error_code(c.errorNumber, std::system_category())), c.reason);
        }
    }
}

TEST(SystemErrorText, StandardExceptionsInOurWords)
{
    const fs::filesystem_error fileError("rename", "/srv/vtemp/ASIGNOMT.DBF",
                                         std::make_error_code(std::errc::read_only_file_system));
    EXPECT_EQ(errorMessage(fileError),
              "No se pudo usar «/srv/vtemp/ASIGNOMT.DBF»: el disco solo admite lectura; use "
              "una carpeta en la que se pueda escribir.");
    EXPECT_EQ(errorMessage(std::bad_alloc()),
              "No hay memoria suficiente para terminar; cierre otros programas y vuelva a intentarlo.");
    EXPECT_EQ(errorMessage(Error("La tabla PROFT está dañada.")), "La tabla PROFT está dañada.");
}

} // namespace
} // namespace quelvane::platform

/*
 * Turns an input that a run cannot use into a Spanish sentence for the staff. missingFileDetail
 * and workingFolderProblem ask fs::status once, return nothing when the input is usable, and
 * otherwise test the causes from most to least specific. namesLocalFile shares with
 * missingFileDetail the two text tests, isUrl and isForeignDrivePath. Paths enter the messages
 * through quoted, so they keep their UTF-8 letters.
 */
#include "common/platform/MissingInputText.h"

#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"

#include <cctype>
#include <system_error>

namespace quelvane::platform {

namespace fs = std::filesystem;

namespace {

bool isUrl(std::string_view text)
{
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return text.starts_with("file:");
    for (char c : text.substr(0, colon))
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "C:\Datos\centro.xml" where a drive letter means nothing: the path was copied from Windows.
bool isForeignDrivePath(std::string_view text)
{
    if constexpr (fs::path::preferred_separator != '/')
        return false;
    // "C:", "C:\x" and "c:/x" count as drive paths; "C:x" and "ab:" do not.
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':'
        && (text.size() == 2 || text[2] == '\\' || text[2] == '/');
}

std::string quoted(const fs::path& path)
{
    return "«" + pathText(path) + "»";
}

} // namespace

bool namesLocalFile(std::string_view text)
{
    return !isUrl(text) && !isForeignDrivePath(text);
}

std::optional<std::string> missingFileDetail(const fs::path& file, std::string_view what)
{
    const std::string name(what);
    if (file.empty())
        return "No se ha elegido " + name + ".";
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (fs::is_regular_file(status))
        return std::nullopt;
    const std::string text = pathText(file);
    // Tested before what is on disk, so that text which could never name a file here is named for
    // what it is instead of being reported missing.
    if (isUrl(text))
        return quoted(file) + " es una dirección (URL) y no la ruta de un archivo; indique " + name
            + " por su ruta, sin «file://».";
    if (isForeignDrivePath(text))
        return quoted(file) + " es una ruta de Windows, que en este sistema no existe; indique " + name
            + " por su ruta aquí (la unidad C: de Wine es la carpeta drive_c de su prefijo, por omisión ~/.wine).";
    if (fs::is_directory(status))
        return quoted(file) + " es una carpeta y no un archivo; elija " + name + " dentro de ella.";
    if (fs::exists(status))
        return quoted(file) + " no es un archivo normal.";
    // A missing entry, or a file standing where a folder should be on the way, falls through to
    // the missing wording; other failures, such as a refused permission, keep the system's text.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        return "No se puede consultar " + name + " " + quoted(file) + ": " + systemErrorText(error) + ".";
    const fs::path folder = file.parent_path();
    std::error_code folderError;
    // A bare name has an empty parent and skips this; any error from the folder check counts as no
    // folder.
    if (!folder.empty() && !fs::is_directory(folder, folderError))
        return "No existe la carpeta " + quoted(folder) + ", donde se buscó " + name + " " + quoted(file.filename())
            + ".";
    return "No existe " + name + " " + quoted(file) + ".";
}

std::optional<std::string> workingFolderProblem(const fs::path& folder)
{
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::is_directory(status))
        return std::nullopt;
    if (folder.empty())
        return "No se ha indicado la carpeta de trabajo.";
    if (fs::exists(status))
        return "La carpeta de trabajo " + quoted(folder) + " es un archivo y no una carpeta.";
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        return "No se puede abrir la carpeta de trabajo " + quoted(folder) + ": " + systemErrorText(error) + ".";
    return "No existe la carpeta de trabajo " + quoted(folder) + ".";
}

} // namespace quelvane::platform

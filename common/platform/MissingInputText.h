#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Why an input that a run needs cannot be used, said so that the staff can put it right: which
// file or folder, where it was looked for, and what is there instead.
namespace quelvane::platform {

// Nothing when `file` is a file; else one or two sentences. `what` names the file for the user,
// with its article: "el documento del centro".
std::optional<std::string> missingFileDetail(const std::filesystem::path& file, std::string_view what);

// Nothing when the working folder is a folder; else what is wrong with it and how to choose
// another one.
std::optional<std::string> workingFolderProblem(const std::filesystem::path& folder);

// How to choose another working folder, as a sentence.
inline constexpr std::string_view chooseWorkingFolder
    = "Para usar otra carpeta de trabajo, indíquela con la opción --workdir CARPETA de quelvane-cli "
      "o con la variable de entorno QUELVANE_WORKDIR.";

// False for text that names no file of this system: a URL ("file:///...") or, where paths have
// no drive letters, a Windows path (C:\Datos\centro.xml).
bool namesLocalFile(std::string_view text);

// A path as UTF-8 text for messages.
std::string pathForMessage(const std::filesystem::path& path);

} // namespace quelvane::platform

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

// The fixed texts with which a run answers a missing input, first in its message: the host's users
// know them word for word, from the window of old. What follows them says which file and why.
inline constexpr std::string_view intakeInputMissing = "No existe archivo";
inline constexpr std::string_view deliveryInputMissing = "No existe archivo XML o Solución.";

// Nothing when the working folder is a folder; else what is wrong with it. How to choose another
// is for the caller to say (Remedy::ChooseWorkingFolder): an option on the command line, a
// setting for the window.
std::optional<std::string> workingFolderProblem(const std::filesystem::path& folder);

// False for text that names no file of this system: a URL ("file:///...") or, where paths have
// no drive letters, a Windows path (C:\Datos\centro.xml).
bool namesLocalFile(std::string_view text);

} // namespace quelvane::platform

#pragma once

#include "app/form/Help.h"

#include <filesystem>
#include <optional>
#include <string>
#include <windows.h>

namespace quelvane::app::win32 {

// Opens the help file in the HTML Help viewer: a topic by its context number, or the contents.
// The HTML Help control is loaded when first asked for, so that the program starts where it is
// missing. Nothing when the viewer opened; otherwise a sentence for a message box.
std::optional<std::string> showHtmlHelp(HWND caller, const std::filesystem::path& file, help::HelpRequest request);

} // namespace quelvane::app::win32

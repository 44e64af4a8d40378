#pragma once

#include <string>
#include <windows.h>

namespace quelvane::app::win32 {

// A long text (the dry run's report) in a modal dialog that can be resized, its text read-only
// and scrolling both ways, in a fixed-width font so that its columns line up. `text` is UTF-8
// with "\n" line ends.
void showTextDialog(HINSTANCE instance, HWND owner, const std::string& caption, const std::string& text);

} // namespace quelvane::app::win32

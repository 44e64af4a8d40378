#pragma once

#include <string>
#include <string_view>

// The form speaks UTF-8; the Win32 API speaks UTF-16.
namespace quelvane::app::win32 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

} // namespace quelvane::app::win32

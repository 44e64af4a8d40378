#pragma once

#include <optional>
#include <string>

// The parts of SystemErrorText.h that differ by operating system, and the table they share.
namespace quelvane::platform::detail {

// The error numbers that every C library we build with defines; nothing for the others.
std::optional<std::string> commonErrnoText(int errorNumber);

// An error code of std::system_category(): errno on POSIX, a GetLastError code on Windows.
std::string systemCodeText(int code);

} // namespace quelvane::platform::detail

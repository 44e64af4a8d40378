#pragma once

#include <exception>
#include <string>
#include <system_error>

// Why the system refused a file operation, in words of our own for the school's staff: the
// system's own texts are in English and name no next step. Each text is a phrase without a full
// stop, to follow a colon: "No se pudo escribir el archivo X: no queda espacio libre en el disco".
namespace quelvane::platform {

// From a C library error number (errno).
std::string errnoText(int errorNumber);

// From an error of std::filesystem or of the system: errno values, and on Windows also the
// system's own error codes (GetLastError).
std::string systemErrorText(const std::error_code& error);

// The reason of the failure just reported by the system: errno, or GetLastError on Windows.
std::string lastSystemErrorText();

// The text of an error that ends a run, for the user: ours as they stand, and the few that the
// standard library raises on its own (a file system error, no memory) in our words.
std::string errorMessage(const std::exception& error);

} // namespace quelvane::platform

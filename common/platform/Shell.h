#pragma once

#include <string>
#include <string_view>

// Words of a command that the staff copy into a terminal: quoted so that the shell takes them
// as they stand, whatever they hold.
namespace quelvane::platform {

// POSIX shells: single quotes, each ' written as '\''.
std::string posixQuoted(std::string_view word);

// cmd.exe: double quotes (no Windows path holds one), each % taken out of them as ^% so that no
// %name% is expanded.
std::string cmdQuoted(std::string_view word);

// The quoting of the shell of this system: cmd on Windows, POSIX elsewhere.
std::string shellQuoted(std::string_view word);

} // namespace quelvane::platform

#pragma once

#include <string>
#include <vector>

// A command-line program's arguments and console, in UTF-8 whatever the system's code page.
namespace quelvane::platform {

// The arguments after the program's name. On Windows main's argv arrives in the system's code
// page, where a letter outside it is lost; the wide command line is read instead.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Makes the console show the UTF-8 that the program writes, its lines ending in LF (a no-op where
// that is so already).
void useUtf8Console();

} // namespace quelvane::platform

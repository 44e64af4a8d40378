/*
 * Hands back argv unchanged after the program name; the console needs nothing here.
 */
#include "common/platform/Console.h"

namespace quelvane::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    // argc 0 gives an empty vector.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useUtf8Console() { }

} // namespace quelvane::platform

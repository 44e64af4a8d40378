/*
 * Uses POSIX single quotes as this system's shell quoting.
 */
#include "common/platform/Shell.h"

namespace quelvane::platform {

std::string shellQuoted(std::string_view word)
{
    return posixQuoted(word);
}

} // namespace quelvane::platform

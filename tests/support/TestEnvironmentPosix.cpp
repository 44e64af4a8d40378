/*
 * Reads and writes the process environment on POSIX with getenv, setenv (which replaces an
 * existing value) and unsetenv, passing values through as bytes.
 */
#include "TestEnvironment.h"

#include <cstdlib>

namespace quelvane::testsupport {

std::optional<std::string> variable(const char* name)
{
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

void setVariable(const char* name, const std::string& value)
{
    ::setenv(name, value.c_str(), 1);
}

void clearVariable(const char* name)
{
    ::unsetenv(name);
}

} // namespace quelvane::testsupport

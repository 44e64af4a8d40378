/*
 * Wraps a word in quotes for a POSIX shell or for cmd.exe, rewriting only the character that each
 * kind of quoting would not protect.
 */
#include "common/platform/Shell.h"

namespace quelvane::platform {

std::string posixQuoted(std::string_view word)
{
    std::string out = "'";
    for (const char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string cmdQuoted(std::string_view word)
{
    std::string out = "\"";
    for (const char c : word) {
        // Example: a%b becomes "a"^%"b".
        if (c == '%')
            out += "\"^%\"";
        else
            out += c;
    }
    return out + "\"";
}

} // namespace quelvane::platform

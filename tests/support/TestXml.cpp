/*
 * Escapes an attribute value the way the engine's writers do, so tests can build expected XML
 * around any value.
 */
#include "TestXml.h"

namespace quelvane::testsupport {

std::string escapedAttribute(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // The apostrophe and greater-than pass through unchanged.
        default:
            out += c;
        }
    }
    return out;
}

} // namespace quelvane::testsupport

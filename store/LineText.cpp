/*
 * Escapes and unescapes the characters that would break a record's line, escaping "%" itself so
 * that decoding is unambiguous.
 */
#include "store/LineText.h"

namespace quelvane::store {

std::string lineEscaped(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> lineUnescaped(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        // Fewer than two characters after a "%" give a short code that matches none, so a trailing
        // "%" fails. The codes are upper case only, so "%0a" fails as well.
        const std::string_view code = value.substr(i + 1, 2);
        if (code == "25")
            out += '%';
        else if (code == "0A")
            out += '\n';
        else if (code == "0D")
            out += '\r';
        else
            return std::nullopt;
        i += 2;
    }
    return out;
}

} // namespace quelvane::store

// The result report's INI editor on an arbitrary file: the host must then read the value that
// was set, whatever else the file holds, and setting it twice must be setting it once; a file the
// editor refuses is one it says it cannot understand.
#include "FuzzSupport.h"
#include "common/report/ResultReport.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace quelvane;
using namespace quelvane::fuzz;

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A UTF-16 file (by its byte order mark) as 8-bit text for the reader below: ASCII as it is,
// every other character as one byte that is none of the INI's marks.
std::string narrowed(std::string_view ini)
{
    const bool little = ini.starts_with("\xFF\xFE");
    if (!little && !ini.starts_with("\xFE\xFF"))
        return std::string(ini);
    std::string text;
    for (std::size_t i = 2; i + 1 < ini.size(); i += 2) {
        const auto first = static_cast<unsigned char>(ini[i]);
        const auto second = static_cast<unsigned char>(ini[i + 1]);
        const unsigned unit = little ? (second << 8 | first) : (first << 8 | second);
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '\x80');
    }
    return text;
}

// The value as a reader of INI files finds it, written apart from the editor: the first section
// of that name, its first entry of that key; comments start with ';'; lines end with CR LF, LF
// or CR.
std::optional<std::string> readValue(std::string_view ini, std::string_view section, std::string_view key)
{
    if (ini.starts_with("\xEF\xBB\xBF"))
        ini.remove_prefix(3);
    bool inside = false;
    bool seen = false;
    while (!ini.empty()) {
        const std::size_t end = ini.find_first_of("\r\n");
        const std::string_view line = ini.substr(0, end);
        const std::size_t ending = end == std::string_view::npos ? 0 : ini.substr(end, 2) == "\r\n" ? 2 : 1;
        ini.remove_prefix(end == std::string_view::npos ? ini.size() : end + ending);
        const std::string_view text = trimmed(line);
        if (text.starts_with('[') && text.find(']') != std::string_view::npos) {
            if (inside)
                return std::nullopt;
            inside = !seen && sameLetters(trimmed(text.substr(1, text.find(']') - 1)), section);
            seen = seen || inside;
            continue;
        }
        const std::size_t equals = text.find('=');
        if (inside && !text.empty() && text.front() != ';' && equals != std::string_view::npos
            && sameLetters(trimmed(text.substr(0, equals)), key))
            return std::string(trimmed(text.substr(equals + 1)));
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view ini = bytesOf(data, size);
    std::string once;
    try {
        once = report::setIniValue(ini, report::reportSection, report::reportKey, "1");
    } catch (const report::IniNotUnderstood&) {
        // Refused, and so left as it was: what the editor cannot take apart it must not touch.
        return 0;
    }
    const std::optional<std::string> read = readValue(narrowed(once), report::reportSection, report::reportKey);
    if (read != "1")
        broken("the host would read «" + read.value_or("(nothing)") + "» instead of 1");
    const std::string twice = report::setIniValue(once, report::reportSection, report::reportKey, "-1");
    if (twice != report::setIniValue(ini, report::reportSection, report::reportKey, "-1"))
        broken("setting the value twice gives another file than setting it once");
    return 0;
}

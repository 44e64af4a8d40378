/*
 * Reads and writes the wide environment on Windows. UTF-8 strings are converted to and from wide
 * text through std::filesystem::path, whose u8string and wstring views do the encoding.
 */
#include "TestEnvironment.h"

#include <cstdlib>
#include <filesystem>

namespace quelvane::testsupport {

namespace {

std::wstring wide(const std::string& utf8)
{
    // Building the path from a u8string makes its bytes count as UTF-8, not as the active code
    // page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

} // namespace

std::optional<std::string> variable(const char* name)
{
    if (const wchar_t* value = _wgetenv(wide(name).c_str())) {
        // Converts the wide value back to UTF-8 bytes, the encoding the header promises to
        // callers.
        const std::u8string text = std::filesystem::path(value).u8string();
        return std::string(text.begin(), text.end());
    }
    return std::nullopt;
}

void setVariable(const char* name, const std::string& value)
{
    _wputenv_s(wide(name).c_str(), wide(value).c_str());
}

void clearVariable(const char* name)
{
    // An empty value removes the variable.
    _wputenv_s(wide(name).c_str(), L"");
}

} // namespace quelvane::testsupport

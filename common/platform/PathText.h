#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Paths and the engine's UTF-8 text, both ways. A path's own narrow form (string(), or a path
// made from a std::string) is in the system's code page, which on Windows is not UTF-8: a path
// from it names the wrong file there, and a message with it shows the wrong letters.
namespace quelvane::platform {

inline std::string pathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path pathFromText(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The path made absolute against the current folder and otherwise as given (links and dots
// left as they are); the path itself when that fails. What a run records and names, wherever the
// program was started.
std::filesystem::path absoluteAsGiven(const std::filesystem::path& path);

// One spelling of a path (absolute, symbolic links and dots resolved as far as the path exists),
// so that records of one file or folder reached by different paths group together.
std::filesystem::path absolutePath(const std::filesystem::path& path);

} // namespace quelvane::platform

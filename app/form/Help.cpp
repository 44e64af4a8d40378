/*
 * Turns the help file name into a path to open and formats paths for messages. A name counts only
 * if it ends in ".chm", in any letter case. A bare name is looked for in the program's folder, and
 * a name with a folder is kept as written.
 */
#include "app/form/Help.h"

#include "common/platform/PathText.h"

#include <algorithm>

namespace quelvane::app::help {

std::optional<std::filesystem::path> helpFilePath(std::string_view name, const std::filesystem::path& executableFolder)
{
    constexpr std::string_view extension = ".chm";
    // Only the name's letters are lowered before comparing, so "EKADE.CHM" and "ekade.Chm" both
    // match the lowercase extension; a name shorter than four characters fails the size test
    // first.
    const bool isChm = name.size() >= extension.size()
        && std::ranges::equal(name.substr(name.size() - extension.size()), extension,
                              [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
    if (!isChm) {
        return std::nullopt;
    }
    const std::filesystem::path file(std::u8string(name.begin(), name.end()));
    // A name such as "docs/EKADE.chm" has a parent path, so it is returned normalized and never
    // joined to `executableFolder`.
    if (file.has_parent_path() || file.is_absolute()) {
        return file.lexically_normal();
    }
    return executableFolder / file;
}

std::string displayPath(const std::filesystem::path& path)
{
    // make_preferred turns the separators into the system's own, for example '/' into '\' on
    // Windows.
    return platform::pathText(path.lexically_normal().make_preferred());
}

} // namespace quelvane::app::help

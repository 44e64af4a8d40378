#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The help file the host's installation puts beside the program.
namespace quelvane::app::help {

inline constexpr std::string_view helpFileName = "EKADE.chm";
// The topic that F1 opens anywhere in the window.
inline constexpr int windowHelpContext = 3;

struct HelpRequest {
    enum Kind { Topic, Contents } kind = Topic;
    int context = windowHelpContext;
};

// Where the help file is: a name without a folder is looked for in `executableFolder`. Nothing
// when the name is not a ".chm" file (letter case ignored).
std::optional<std::filesystem::path> helpFilePath(std::string_view name, const std::filesystem::path& executableFolder);

// A path as the messages show it: UTF-8, with the system's own separators.
std::string displayPath(const std::filesystem::path& path);

} // namespace quelvane::app::help

#pragma once

#include "common/Error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

// Intake and restore build their files in hidden folders of their own inside the working folder.
// The staff never see those folders, so an error there names the file of the working folder that
// it stands for.
namespace quelvane::workfolder {

// `message` with every path inside a hidden folder given as the same name in `shown`, followed by
// `mark` (" (nuevo)"), and the hidden folder itself given as `shown`. `hidden` is the start of
// the hidden folders' paths, up to their random part of letters and digits ("/w/.quelvane-intake-").
// Nothing when no hidden folder is named.
std::optional<std::string> renamedInMessage(std::string_view message, const std::filesystem::path& hidden,
                                            const std::filesystem::path& shown, std::string_view mark);

// Runs `work`; a plain quelvane::Error that names a hidden folder is thrown again naming `shown`,
// with `after` added as a sentence of its own. Every other error goes on as it is.
template <class Work>
decltype(auto) namingShownFolder(const std::filesystem::path& hidden, const std::filesystem::path& shown,
                                 std::string_view after, Work&& work)
{
    try {
        return work();
    } catch (const Error& error) {
        if (typeid(error) != typeid(Error))
            throw;
        const auto renamed = renamedInMessage(error.what(), hidden, shown, " (nuevo)");
        if (!renamed)
            throw;
        std::string message = *renamed;
        if (!message.ends_with('.'))
            message += '.';
        throw Error(after.empty() ? message : message + " " + std::string(after));
    }
}

} // namespace quelvane::workfolder

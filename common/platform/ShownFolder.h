#pragma once

#include "common/platform/PathText.h"

#include <filesystem>
#include <string>
#include <utility>

namespace quelvane::platform {

// A folder, and how messages name it and the files directly in it. A folder is named as it is,
// except a hidden folder in which a run builds the files that are to replace those of the folder
// around it: the staff never see that one, so messages name it as the folder it stands for, and
// each of its files as that folder's file of the same name followed by a mark
// ("C:\VTEMP\PROFT.DBF (nuevo)").
class ShownFolder {
public:
    // No folder: every path named as it is.
    ShownFolder() = default;
    // Implicit: most folders are named as they are.
    ShownFolder(std::filesystem::path folder)
        : path_(std::move(folder))
    {
    }
    ShownFolder(std::filesystem::path folder, std::filesystem::path standsFor, std::string mark)
        : path_(std::move(folder))
        , standsFor_(std::move(standsFor))
        , mark_(std::move(mark))
    {
    }

    const std::filesystem::path& path() const { return path_; }

    // How messages name `path`: this folder and the files directly in it as said above, any other
    // path as it is.
    std::string shown(const std::filesystem::path& path) const
    {
        if (standsFor_.empty())
            return pathText(path);
        if (path == path_)
            return pathText(standsFor_);
        if (path.parent_path() == path_)
            return pathText(standsFor_ / path.filename()) + mark_;
        return pathText(path);
    }

private:
    std::filesystem::path path_;
    std::filesystem::path standsFor_; // empty: named as it is
    std::string mark_;
};

} // namespace quelvane::platform

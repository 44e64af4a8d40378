#pragma once

#include <QString>
#include <filesystem>

namespace quelvane::app {

// A path as the engine takes it, without losing names that are not valid UTF-8 on disk, and back.
std::filesystem::path toPath(const QString& path);
QString fromPath(const std::filesystem::path& path);

} // namespace quelvane::app

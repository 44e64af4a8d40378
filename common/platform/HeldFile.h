#pragma once

#include <filesystem>

// Whether another program holds a file in a way that keeps this one from using it. On Windows a
// program that opened a file without sharing it stops every other from reading or replacing it,
// and the C library reports that as a lack of permission: asked here, the school's staff hear
// that the file is open elsewhere, not that its permissions are wrong. Elsewhere files are never
// held that way.
namespace quelvane::platform {

enum class HeldFrom {
    Reading, // another program lets nobody read it
    Replacing, // another program lets nobody read it, or rename or delete it
};

bool heldByAnotherProgram(const std::filesystem::path& file, HeldFrom use) noexcept;

} // namespace quelvane::platform

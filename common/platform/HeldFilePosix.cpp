#include "common/platform/HeldFile.h"

namespace quelvane::platform {

// Locks here are advisory: they never keep a program from reading or renaming a file.
bool heldByAnotherProgram(const std::filesystem::path&, HeldFrom) noexcept
{
    return false;
}

} // namespace quelvane::platform

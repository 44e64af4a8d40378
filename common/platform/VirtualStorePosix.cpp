#include "common/platform/VirtualStore.h"

namespace quelvane::platform {

// No redirection here, nor under Wine, whose processes are POSIX processes.
Redirection fileRedirectionOf(std::uint32_t) noexcept
{
    return Redirection::Unknown;
}

bool isRedirectedLocation(const std::filesystem::path&)
{
    return false;
}

std::optional<std::filesystem::path> virtualStoreFolder()
{
    return std::nullopt;
}

} // namespace quelvane::platform

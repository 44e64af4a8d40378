#pragma once

#include <filesystem>

namespace quelvane::platform {

// Removes the files that writes of `target` stopped before their commit left beside it (a run
// killed while it wrote a large file leaves all it had written), and only those: files named
// as AtomicFileWriter names them for this target, that no writer holds any more. Returns how
// many it removed. Never throws: what cannot be removed now is tried again next time.
int removeAbandonedWrites(const std::filesystem::path& target) noexcept;

} // namespace quelvane::platform

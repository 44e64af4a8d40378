#include "common/platform/VirtualStore.h"

#include "common/platform/PathText.h"

#include <string>

namespace quelvane::platform {

namespace fs = std::filesystem;

std::optional<fs::path> virtualStoreCopy(const fs::path& store, const fs::path& real)
{
    // The long-path prefix names the same file as the path after it.
    std::string text = pathText(real);
    if (text.starts_with("\\\\?\\") && text.size() > 5 && text[5] == ':')
        text.erase(0, 4);
    const fs::path path = pathFromText(text);
    if (!path.is_absolute())
        return std::nullopt;
    const std::string drive = pathText(path.root_name());
    const bool isDrive = drive.size() == 2 && drive[1] == ':'
        && ((drive[0] >= 'A' && drive[0] <= 'Z') || (drive[0] >= 'a' && drive[0] <= 'z'));
    // POSIX paths have no drive; the rule is kept for them so that it can be tried anywhere.
    if (!drive.empty() && !isDrive)
        return std::nullopt;
    return store / path.relative_path();
}

} // namespace quelvane::platform

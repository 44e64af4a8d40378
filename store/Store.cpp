#include "store/Store.h"

#include "common/Error.h"
#include "common/platform/ApplicationData.h"
#include "common/platform/Environment.h"

#include <system_error>

namespace quelvane::store {

namespace fs = std::filesystem;

namespace {

// Made absolute, so that every backup and every message names one place, wherever the program
// was started.
fs::path madeAbsolute(const fs::path& path)
{
    std::error_code error;
    const fs::path made = fs::absolute(path, error);
    return error ? path : made;
}

} // namespace

Store Store::ofUser()
{
    if (auto overridden = platform::environmentPath("QUELVANE_BACKUP_DIR"))
        return Store(madeAbsolute(*overridden));
    try {
        return Store(platform::applicationDataFolder() / "backups");
    } catch (const Error& failure) {
        Store unknown;
        unknown.unknown_ = failure.what();
        return unknown;
    }
}

Store::Store(const fs::path& root)
    : root_(root)
{
}

const fs::path& Store::root() const
{
    if (!known())
        throw Error(unknown_);
    return root_;
}

} // namespace quelvane::store

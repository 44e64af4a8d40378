/*
 * Finds where the user's store lives, QUELVANE_BACKUP_DIR first. A failure to find the application
 * data folder makes an unknown store, whose folders throw the saved message.
 */
#include "store/Store.h"

#include "common/Error.h"
#include "common/platform/ApplicationData.h"
#include "common/platform/Environment.h"
#include "common/platform/PathText.h"

namespace quelvane::store {

namespace fs = std::filesystem;

Store Store::ofUser()
{
    if (auto overridden = platform::environmentPath("QUELVANE_BACKUP_DIR"))
        return Store(platform::absoluteAsGiven(*overridden));
    try {
        return Store(platform::applicationDataFolder() / "backups");
    } catch (const Error& failure) {
        Store unknown;
        // root() throws this message later.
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

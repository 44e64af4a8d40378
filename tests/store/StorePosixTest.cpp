#include "TestEnvironment.h"
#include "common/Error.h"
#include "store/Store.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quelvane::store {
namespace {

namespace fs = std::filesystem;

using quelvane::testsupport::ScopedVariable;

TEST(Store, BackupFolderOverridable)
{
    ScopedVariable home("HOME", "/home/ana");
    ScopedVariable data("XDG_DATA_HOME", nullptr);
    {
        ScopedVariable backups("QUELVANE_BACKUP_DIR", "/tmp/copias");
        EXPECT_EQ(Store::ofUser().backups(), fs::path("/tmp/copias"));
    }
    ScopedVariable backups("QUELVANE_BACKUP_DIR", nullptr);
    EXPECT_EQ(Store::ofUser().backups(), fs::path("/home/ana/.local/share/Quelvane/backups"));
}

// Its folders, as the runs before the store had a type of its own found them; a store the
// environment names nowhere is made all the same, and says why only when a folder is asked of it.
TEST(Store, FoldersAndAStoreThatIsNowhere)
{
    ScopedVariable backups("QUELVANE_BACKUP_DIR", "/tmp/copias");
    const Store store = Store::ofUser();
    EXPECT_TRUE(store.known());
    EXPECT_EQ(store.timetables(), fs::path("/tmp/copias/timetables"));
    EXPECT_EQ(store.intakeRecords(), fs::path("/tmp/copias/intake-records"));

    ScopedVariable noOverride("QUELVANE_BACKUP_DIR", nullptr);
    ScopedVariable noData("XDG_DATA_HOME", nullptr);
    ScopedVariable noHome("HOME", "");
    const Store nowhere = Store::ofUser();
    EXPECT_FALSE(nowhere.known());
    EXPECT_THROW(nowhere.root(), Error);
    EXPECT_THROW(nowhere.timetables(), Error);
}

} // namespace
} // namespace quelvane::store

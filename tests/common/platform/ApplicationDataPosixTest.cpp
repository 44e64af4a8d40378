/*
 * Checks where applicationDataFolder puts the program's data on a POSIX system. An absolute
 * XDG_DATA_HOME is used as the base. A relative or unset one falls back to HOME's .local/share.
 * With that fallback and an empty HOME, it throws Error.
 */
#include "TestEnvironment.h"
#include "common/Error.h"
#include "common/platform/ApplicationData.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quelvane::platform {
namespace {

namespace fs = std::filesystem;

using quelvane::testsupport::ScopedVariable;

TEST(ApplicationData, DataHomeThenHome)
{
    ScopedVariable home("HOME", "/home/ana");
    {
        ScopedVariable data("XDG_DATA_HOME", "/srv/datos");
        EXPECT_EQ(applicationDataFolder(), fs::path("/srv/datos/Quelvane"));
    }
    {
        // A relative XDG_DATA_HOME is ignored rather than joined to anything, so HOME decides,
        // just as when the variable is unset.
        ScopedVariable data("XDG_DATA_HOME", "relativa");
        EXPECT_EQ(applicationDataFolder(), fs::path("/home/ana/.local/share/Quelvane"));
    }
    ScopedVariable data("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(applicationDataFolder(), fs::path("/home/ana/.local/share/Quelvane"));
    ScopedVariable noHome("HOME", "");
    EXPECT_THROW(applicationDataFolder(), Error);
}

} // namespace
} // namespace quelvane::platform

#pragma once

#include "IntakeTestSupport.h"
#include "TestEnvironment.h"

#include <cstdlib>
#include <optional>
#include <string>

// What the tests of backups and dry runs share: an environment variable set for one test, and a
// backup store of the test's own.
namespace quelvane::intake::testsupport {

using quelvane::testsupport::ScopedVariable;

// QUELVANE_BACKUP_DIR pointing at <folder>/store while the object lives.
class OwnBackupStore {
public:
    OwnBackupStore()
        : variable_("QUELVANE_BACKUP_DIR", (folder_.path() / "store").string())
    {
    }
    std::filesystem::path path() const { return folder_.path() / "store"; }

private:
    TempFolder folder_;
    ScopedVariable variable_;
};

} // namespace quelvane::intake::testsupport

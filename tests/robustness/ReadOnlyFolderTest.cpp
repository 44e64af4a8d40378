// A working folder that the user may only read (a read-only share, a folder of another user):
// delivery and the dry run only read its tables, so both work there. Run by a user without the
// right to write, in a child process that gives up root where the tests run as root.
#include "RobustnessSupport.h"
#include "delivery/Delivery.h"
#include "intake/Check.h"
#include "intake/Intake.h"
#include "tests/host/FillSoluc.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quelvane::robustness {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t someMoment = 1'726'000'000;
constexpr uid_t nobody = 65534;

void readOnlyTree(const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec
                        | fs::perms::others_read | fs::perms::others_exec);
}

TEST(ReadOnlyWorkingFolder, DeliveryAndTheDryRunWorkThere)
{
    RunFolders folders;
    fs::create_directories(folders.work);
    fs::create_directories(folders.documents);
    const fs::path document = folders.documents / "centro.xml";
    fs::copy_file(exampleDocument(), document);
    intake::runIntake(store::Store::ofUser(), document, folders.work);
    testhost::fillSoluc(folders.work);
    const auto tables = snapshot(folders.work);

    readOnlyTree(folders.work);
    // Where a delivery writes (beside the document, the store) and the way there stay open to all.
    fs::permissions(folders.scratch.path(), fs::perms::all);
    fs::permissions(folders.documents, fs::perms::all);
    fs::permissions(folders.store, fs::perms::all);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folders.store))
        fs::permissions(entry.path(), fs::perms::all);

    const ChildOutcome child = runLimited(
        [&](const auto& say) {
            if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                throw std::runtime_error("setuid");
            try {
                delivery::runDelivery(store::Store::ofUser(), document, folders.work, someMoment);
                say("delivered;");
                intake::checkIntake(store::Store::ofUser(), document, folders.work);
                say("checked;");
            } catch (const std::exception& failure) {
                say(failure.what());
                throw;
            }
        },
        0, std::chrono::seconds(120));
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "delivered;checked;");
    EXPECT_TRUE(fs::exists(delivery::outputPathFor(document)));
    EXPECT_EQ(snapshot(folders.work), tables);
    fs::permissions(folders.work, fs::perms::owner_all);
}

} // namespace
} // namespace quelvane::robustness

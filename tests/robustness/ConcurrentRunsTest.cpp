// One run at a time on a working folder: an intake or a restore holds it alone, deliveries and
// dry runs share it. Another process holds the folder as each kind of run would, and every run
// then either stops at once, naming what is under way, with nothing changed, or goes on.
#include "RobustnessSupport.h"
#include "delivery/Delivery.h"
#include "intake/Check.h"
#include "intake/Intake.h"
#include "tests/host/FillSoluc.h"
#include "workfolder/Backup.h"
#include "workfolder/FolderLock.h"
#include "workfolder/Restore.h"

#include <gtest/gtest.h>

namespace quelvane::robustness {
namespace {

namespace fs = std::filesystem;
using workfolder::FolderBusy;
using workfolder::FolderLock;

constexpr std::time_t someMoment = 1'726'000'000;

// The working folder held by another process, as a run of the given kind holds it.
HeldByAnotherProcess folderHeldElsewhere(const fs::path& folder, FolderLock::Mode mode)
{
    return HeldByAnotherProcess(
        [&](const std::function<void()>& keep) {
            const FolderLock lock(folder, mode);
            keep();
        },
        "the lock of " + folder.string());
}

class ConcurrentRuns : public RunFolders, public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(work);
        fs::create_directories(documents);
        fs::copy_file(exampleDocument(), document);
        backupId = intake::runIntake(document, work).backup->id;
        testhost::fillSoluc(work);
    }

    // The run's error when it stops; empty when it goes through.
    template <class Run> static std::string busyError(Run run)
    {
        try {
            run();
        } catch (const FolderBusy& busy) {
            return busy.what();
        }
        return {};
    }

    fs::path document = documents / "centro.xml";
    std::string backupId;
};

TEST_F(ConcurrentRuns, WhileAnIntakeOrRestoreRunsEveryOtherRunStopsAtOnceChangingNothing)
{
    const std::string expected = "Otra carga o restauración está en marcha en la carpeta de trabajo «" + work.string()
        + "»; espere a que termine.";
    const auto tables = snapshot(work);
    const auto backups = snapshot(store);
    const HeldByAnotherProcess intakeUnderWay = folderHeldElsewhere(work, FolderLock::Mode::Exclusive);

    EXPECT_EQ(busyError([&] { intake::runIntake(document, work); }), expected);
    EXPECT_EQ(busyError([&] { workfolder::restoreBackup(store, work, backupId); }), expected);
    EXPECT_EQ(busyError([&] { delivery::runDelivery(document, work, someMoment); }), expected);
    EXPECT_EQ(busyError([&] { intake::checkIntake(document, work); }), expected);

    EXPECT_EQ(snapshot(work), tables);
    EXPECT_EQ(snapshot(store), backups);
    EXPECT_FALSE(fs::exists(delivery::outputPathFor(document)));
}

TEST_F(ConcurrentRuns, WhileADeliveryRunsIntakeAndRestoreStopDeliveriesGoOn)
{
    const std::string expected = "Una entrega de horarios o una prueba de la carga está en marcha en la carpeta de "
                                 "trabajo «"
        + work.string() + "»; espere a que termine.";
    const auto tables = snapshot(work);
    const HeldByAnotherProcess deliveryUnderWay = folderHeldElsewhere(work, FolderLock::Mode::Shared);

    EXPECT_EQ(busyError([&] { intake::runIntake(document, work); }), expected);
    EXPECT_EQ(busyError([&] { workfolder::restoreBackup(store, work, backupId); }), expected);
    EXPECT_EQ(snapshot(work), tables);
    EXPECT_EQ(busyError([&] { delivery::runDelivery(document, work, someMoment); }), "");
    EXPECT_EQ(busyError([&] { intake::checkIntake(document, work); }), "");
}

// The lock goes with the process that held it: a run killed leaves no stale lock behind.
TEST_F(ConcurrentRuns, AKilledRunLeavesNoLockBehind)
{
    HeldByAnotherProcess intakeUnderWay = folderHeldElsewhere(work, FolderLock::Mode::Exclusive);
    EXPECT_THROW(intake::runIntake(document, work), FolderBusy);
    intakeUnderWay.kill();
    EXPECT_NO_THROW(intake::runIntake(document, work));
    EXPECT_TRUE(fs::exists(work / workfolder::folderLockName));
}

} // namespace
} // namespace quelvane::robustness

// One run at a time on a working folder: an intake or a restore holds it alone, deliveries and
// dry runs share it. Another process holds the folder as each kind of run would, and every run
// then either stops at once, naming what is under way, with nothing changed, or goes on.
#include "RobustnessSupport.h"
#include "delivery/Delivery.h"
#include "delivery/TimetableCopies.h"
#include "delivery/TimetableLock.h"
#include "intake/Check.h"
#include "intake/Intake.h"
#include "store/Backup.h"
#include "store/StoreFolders.h"
#include "tests/host/FillSoluc.h"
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
        backupId = intake::runIntake(store::Store::ofUser(), document, work).backup->id;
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

    EXPECT_EQ(busyError([&] { intake::runIntake(store::Store::ofUser(), document, work); }), expected);
    EXPECT_EQ(busyError([&] { workfolder::restoreBackup(store, work, backupId); }), expected);
    EXPECT_EQ(busyError([&] { delivery::runDelivery(store::Store::ofUser(), document, work, someMoment); }), expected);
    EXPECT_EQ(busyError([&] { intake::checkIntake(store::Store::ofUser(), document, work); }), expected);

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

    EXPECT_EQ(busyError([&] { intake::runIntake(store::Store::ofUser(), document, work); }), expected);
    EXPECT_EQ(busyError([&] { workfolder::restoreBackup(store, work, backupId); }), expected);
    EXPECT_EQ(snapshot(work), tables);
    EXPECT_EQ(busyError([&] { delivery::runDelivery(store::Store::ofUser(), document, work, someMoment); }), "");
    EXPECT_EQ(busyError([&] { intake::checkIntake(store::Store::ofUser(), document, work); }), "");
}

// A delivery writing a new timetable document, its copy of the one in place under way, holds the
// document: another delivery of it, and a copy being put back in its place, stop at once with
// nothing changed, rather than replace the document while the first keeps only the older bytes.
TEST_F(ConcurrentRuns, WhileATimetableDocumentIsReplacedNoOtherRunReplacesIt)
{
    const fs::path output = delivery::outputPathFor(document);
    const fs::path timetables = store / "timetables";
    writeFile(output, "<primero/>");
    const std::string id = delivery::runDelivery(store::Store::ofUser(), document, work, someMoment).previousKept->id;
    writeFile(output, "<segundo/>");
    const auto documents = snapshot(output.parent_path());
    HeldByAnotherProcess deliveryWriting(
        [&](const std::function<void()>& keep) {
            const delivery::TimetableLock lock(timetables, output);
            const delivery::PendingTimetableCopy keeping(timetables, output);
            keep();
        },
        "the timetable document " + output.string());

    const std::string expected = "Otra entrega de horarios está escribiendo el documento de horario «" + output.string()
        + "», o se está devolviendo a su sitio una copia suya; espere a que termine y vuelva a intentarlo. No se "
          "ha cambiado nada.";
    const auto busyError = [](const std::function<void()>& run) -> std::string {
        try {
            run();
        } catch (const delivery::TimetableBusy& busy) {
            return busy.what();
        }
        return "went on";
    };
    EXPECT_EQ(busyError([&] { delivery::runDelivery(store::Store::ofUser(), document, work, someMoment); }), expected);
    EXPECT_EQ(busyError([&] { delivery::restoreTimetable(timetables, id); }), expected);
    EXPECT_EQ(snapshot(output.parent_path()), documents);

    // Killed, the other run leaves the document to the next one, and its unfinished copy is tidied.
    ASSERT_EQ(store::idFolders(timetables).size(), 2u);
    deliveryWriting.kill();
    const delivery::DeliverySummary next = delivery::runDelivery(store::Store::ofUser(), document, work, someMoment);
    EXPECT_EQ(readFile(next.previousKept->file()), "<segundo/>");
    EXPECT_EQ(store::idFolders(timetables).size(), 2u);
    EXPECT_EQ(store::listTimetableCopies(timetables).size(), 2u);
}

// The lock goes with the process that held it: a run killed leaves no stale lock behind.
TEST_F(ConcurrentRuns, AKilledRunLeavesNoLockBehind)
{
    HeldByAnotherProcess intakeUnderWay = folderHeldElsewhere(work, FolderLock::Mode::Exclusive);
    EXPECT_THROW(intake::runIntake(store::Store::ofUser(), document, work), FolderBusy);
    intakeUnderWay.kill();
    EXPECT_NO_THROW(intake::runIntake(store::Store::ofUser(), document, work));
    EXPECT_TRUE(fs::exists(work / workfolder::folderLockName));
}

} // namespace
} // namespace quelvane::robustness

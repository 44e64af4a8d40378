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

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace quelvane::robustness {
namespace {

namespace fs = std::filesystem;
using workfolder::FolderBusy;
using workfolder::FolderLock;

constexpr std::time_t someMoment = 1'726'000'000;

// The working folder held by another process, as a run of the given kind holds it, until
// destroyed, or until the process is killed.
class FolderHeldElsewhere {
public:
    FolderHeldElsewhere(const fs::path& folder, FolderLock::Mode mode)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            throw std::runtime_error("pipe");
        child_ = ::fork();
        if (child_ < 0)
            throw std::runtime_error("fork");
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char held = 'n';
            try {
                const FolderLock lock(folder, mode);
                held = 'y';
                if (::write(ready[1], &held, 1) != 1)
                    ::_exit(2);
                char ignored = 0;
                while (::read(release[0], &ignored, 1) > 0) { }
            } catch (...) {
                if (::write(ready[1], &held, 1) != 1)
                    ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char held = 'n';
        const bool told = ::read(ready[0], &held, 1) == 1;
        ::close(ready[0]);
        if (!told || held != 'y')
            throw std::runtime_error("the other process could not lock " + folder.string());
    }
    ~FolderHeldElsewhere() { end(false); }
    FolderHeldElsewhere(const FolderHeldElsewhere&) = delete;
    FolderHeldElsewhere& operator=(const FolderHeldElsewhere&) = delete;

    // The holder dies without letting anything go.
    void kill() { end(true); }

private:
    void end(bool killed)
    {
        if (child_ < 0)
            return;
        if (killed)
            ::kill(child_, SIGKILL);
        ::close(release_);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
    }

    pid_t child_ = -1;
    int release_ = -1;
};

class ConcurrentRuns : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QUELVANE_BACKUP_DIR", store.c_str(), 1);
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

    TempFolder scratch;
    fs::path work = scratch.path() / "vtemp";
    fs::path documents = scratch.path() / "documentos";
    fs::path document = documents / "centro.xml";
    fs::path store = scratch.path() / "copias";
    std::string backupId;
};

TEST_F(ConcurrentRuns, WhileAnIntakeOrRestoreRunsEveryOtherRunStopsAtOnceChangingNothing)
{
    const std::string expected = "Otra carga o restauración está en marcha en la carpeta de trabajo «" + work.string()
        + "»; espere a que termine.";
    const auto tables = snapshot(work);
    const auto backups = snapshot(store);
    const FolderHeldElsewhere intakeUnderWay(work, FolderLock::Mode::Exclusive);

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
    const FolderHeldElsewhere deliveryUnderWay(work, FolderLock::Mode::Shared);

    EXPECT_EQ(busyError([&] { intake::runIntake(document, work); }), expected);
    EXPECT_EQ(busyError([&] { workfolder::restoreBackup(store, work, backupId); }), expected);
    EXPECT_EQ(snapshot(work), tables);
    EXPECT_EQ(busyError([&] { delivery::runDelivery(document, work, someMoment); }), "");
    EXPECT_EQ(busyError([&] { intake::checkIntake(document, work); }), "");
}

// The lock goes with the process that held it: a run killed leaves no stale lock behind.
TEST_F(ConcurrentRuns, AKilledRunLeavesNoLockBehind)
{
    FolderHeldElsewhere intakeUnderWay(work, FolderLock::Mode::Exclusive);
    EXPECT_THROW(intake::runIntake(document, work), FolderBusy);
    intakeUnderWay.kill();
    EXPECT_NO_THROW(intake::runIntake(document, work));
    EXPECT_TRUE(fs::exists(work / workfolder::folderLockName));
}

} // namespace
} // namespace quelvane::robustness

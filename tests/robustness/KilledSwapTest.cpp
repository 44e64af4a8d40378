// A run killed at every step of its swap of tables. The fault seam counts the file operations of
// an intake and of a restore, then runs each again in a child process stopped, as by a kill or a
// power cut, before one operation after another from the record of the swap on. Whatever the
// step, the next run on the folder finds the swap unfinished, finishes or undoes it before its
// own work and says so; the folder then holds exactly the old set of tables or exactly the new
// one, and none of the hidden folders or the record.
#include "RobustnessSupport.h"
#include "common/Error.h"
#include "common/platform/FaultInjection.h"
#include "delivery/Delivery.h"
#include "intake/Check.h"
#include "intake/Intake.h"
#include "store/Backup.h"
#include "store/BackupManifest.h"
#include "store/IntakeRecord.h"
#include "store/RecoveryNote.h"
#include "tests/host/FillSoluc.h"
#include "workfolder/Restore.h"
#include "workfolder/SwapRecord.h"

#include <functional>
#include <gtest/gtest.h>

namespace quelvane::robustness {
namespace {

namespace fs = std::filesystem;
using platform::FaultInjection;

constexpr std::time_t someMoment = 1'726'000'000;

void replaceFolder(const fs::path& target, const fs::path& source)
{
    fs::remove_all(target);
    fs::copy(source, target, fs::copy_options::recursive);
}

class KilledSwap : public RunFolders, public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(documents);
        fs::create_directories(work);
        // The tables of an earlier intake, the host's timetable and course table, the school's notes.
        intake::runIntake(store::Store::ofUser(), fs::path(QUELVANE_TEST_DATA) / "intake" / "golden" / "centro.xml",
                          work);
        testhost::fillSoluc(work);
        writeFile(work / "CURSOST.DBF", "the host's courses");
        writeFile(work / "notas.txt", "the school's own notes");
        fs::copy_file(exampleDocument(), document);
    }

    // Runs `run` once to count its operations and see the folder it leaves, then once per step of
    // its swap in a child stopped before that step; after each, `next` (another run) must find
    // the folder as `run` found it or as it left it. `reset` puts the folder and the store back.
    // The centre document whose digest the working folder's intake record holds; "none" without one.
    std::string recordedDocument() const
    {
        const store::IntakeRecordReading reading = store::readIntakeRecord(store, work);
        EXPECT_FALSE(reading.damaged);
        return reading.record ? reading.record->centreDocumentSha256 : "none";
    }

    // The intake record changes with the tables: after every kill it is the one of the set of
    // tables that the folder holds.
    void killAtEveryStep(const std::function<void()>& run, const std::function<void()>& reset)
    {
        reset();
        const auto before = snapshot(work);
        const std::string recordBefore = recordedDocument();
        std::vector<platform::FileOperationSeen> seen;
        {
            FaultInjection counting;
            run();
            seen = counting.seen();
        }
        const auto after = snapshot(work);
        const std::string recordAfter = recordedDocument();
        ASSERT_NE(before, after);
        ASSERT_NE(recordBefore, recordAfter);

        std::size_t first = 0;
        std::size_t last = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const std::string name = seen[i].file.filename().string();
            if (first == 0 && name.find(workfolder::swapRecordName) != std::string::npos)
                first = i + 1;
            if (seen[i].file.parent_path() == work || seen[i].file.parent_path().parent_path() == work)
                last = i + 1;
        }
        ASSERT_GT(first, 0u) << "no record of the swap";
        ASSERT_GT(last, first + 10);

        std::size_t finished = 0;
        std::size_t undone = 0;
        for (std::size_t step = first; step <= last; ++step) {
            const platform::FileOperationSeen& stop = seen[step - 1];
            SCOPED_TRACE("stopped before operation " + std::to_string(step) + ": "
                         + platform::operationName(stop.operation) + " " + stop.file.string());
            reset();
            const ChildOutcome child = runLimited(
                [&](const auto&) {
                    FaultInjection stopping(step, platform::Fault::Stop);
                    run();
                },
                0, std::chrono::seconds(120));
            ASSERT_TRUE(child.finished);
            ASSERT_EQ(child.exitCode, platform::stoppedExitCode);

            const bool pending = workfolder::swapPending(work);
            if (pending) {
                const intake::CheckReport check = intake::checkIntake(store::Store::ofUser(), document, work);
                EXPECT_TRUE(check.swapPending);
                EXPECT_NE(intake::describe(check).find("quedó a medias"), std::string::npos);
            }
            // The next run: a delivery, which changes no table of its own. It finishes or undoes
            // the swap first; it may then refuse the document as another centre's than the
            // tables', whose record went with them.
            std::string refused;
            try {
                const delivery::DeliverySummary next
                    = delivery::runDelivery(store::Store::ofUser(), document, work, someMoment);
                EXPECT_EQ(next.recovered.empty(), !pending) << next.recovered;
            } catch (const Error& error) {
                refused = error.what();
                EXPECT_NE(refused.find("se cargaron del centro"), std::string::npos) << refused;
            }
            const auto now = snapshot(work);
            const std::string recorded = recordedDocument();
            if (now == after) {
                ++finished;
                EXPECT_EQ(recorded, recordAfter);
            } else if (now == before) {
                ++undone;
                EXPECT_EQ(recorded, recordBefore);
            } else
                ADD_FAILURE() << "the folder holds neither the old tables nor the new ones";
            EXPECT_FALSE(workfolder::swapPending(work));
            if (HasFatalFailure())
                return;
        }
        // The kills fell both before and after the point of no return.
        EXPECT_GT(finished, 0u);
        EXPECT_GT(undone, 0u);
        std::cout << (last - first + 1) << " steps: " << finished << " finished, " << undone << " undone\n";
    }

    fs::path document = documents / "centro-ejemplo.xml";
};

TEST_F(KilledSwap, IntakeIsFinishedOrUndoneByTheNextRun)
{
    const fs::path initial = scratch.path() / "inicial";
    const fs::path initialStore = scratch.path() / "copias-iniciales";
    fs::copy(work, initial, fs::copy_options::recursive);
    fs::copy(store, initialStore, fs::copy_options::recursive);
    killAtEveryStep([&] { intake::runIntake(store::Store::ofUser(), document, work); },
                    [&] {
                        replaceFolder(work, initial);
                        replaceFolder(store, initialStore);
                    });
}

TEST_F(KilledSwap, RestoreIsFinishedOrUndoneByTheNextRun)
{
    // The example's tables now, and the golden centre's in the backup to restore.
    fs::remove_all(store);
    const std::string id = intake::runIntake(store::Store::ofUser(), document, work).backup->id;
    const fs::path initial = scratch.path() / "inicial";
    const fs::path initialStore = scratch.path() / "copias-iniciales";
    fs::copy(work, initial, fs::copy_options::recursive);
    fs::copy(store, initialStore, fs::copy_options::recursive);
    killAtEveryStep([&] { workfolder::restoreBackup(store, work, id); },
                    [&] {
                        replaceFolder(work, initial);
                        replaceFolder(store, initialStore);
                    });
}

// The run after a kill says in its summary what became of the swap, and the backup made before
// it keeps a note that the backups listing shows.
TEST_F(KilledSwap, TheNextIntakeSaysWhatBecameOfTheSwapAndTheBackupRemembers)
{
    std::vector<platform::FileOperationSeen> seen;
    const fs::path initial = scratch.path() / "inicial";
    fs::copy(work, initial, fs::copy_options::recursive);
    fs::remove_all(store);
    {
        FaultInjection counting;
        intake::runIntake(store::Store::ofUser(), document, work);
        seen = counting.seen();
    }
    replaceFolder(work, initial);
    fs::remove_all(store);
    // Stopped as the first old table goes aside.
    std::size_t step = 0;
    for (std::size_t i = 0; i < seen.size() && step == 0; ++i)
        if (seen[i].operation == platform::FileOperation::Rename && seen[i].file.parent_path() == work
            && seen[i].file.extension() == ".DBF")
            step = i + 1;
    ASSERT_GT(step, 0u);
    const ChildOutcome child = runLimited(
        [&](const auto&) {
            FaultInjection stopping(step, platform::Fault::Stop);
            intake::runIntake(store::Store::ofUser(), document, work);
        },
        0, std::chrono::seconds(120));
    ASSERT_EQ(child.exitCode, platform::stoppedExitCode);
    ASSERT_TRUE(workfolder::swapPending(work));
    const std::vector<store::Backup> kept = store::listBackups(store, work);
    ASSERT_EQ(kept.size(), 1u);

    const intake::IntakeSummary summary = intake::runIntake(store::Store::ofUser(), document, work);
    EXPECT_NE(summary.recovered.find("Una carga anterior se interrumpió"), std::string::npos) << summary.recovered;
    EXPECT_NE(summary.recovered.find(kept[0].id), std::string::npos) << summary.recovered;
    EXPECT_EQ(intake::describe(summary).rfind(summary.recovered, 0), 0u);
    const std::optional<store::RecoveryNote> note = store::readRecoveryNote(kept[0].folder);
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->completed);
    const intake::CheckReport check = intake::checkIntake(store::Store::ofUser(), document, work);
    EXPECT_FALSE(check.swapPending);
    // The newest backup is the second intake's own, whose swap went through.
    EXPECT_EQ(check.lastRecovery, "");
    for (const fs::directory_entry& entry : fs::directory_iterator(work))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".quelvane-aside-")) << entry.path();
}

} // namespace
} // namespace quelvane::robustness

// What an intake or a restore swaps in, and the intake record that goes with it. Another program
// meddles with the run's staging folder at a point of the run chosen through the fault seam (no
// timing); the centre record must always describe the tables in place.
#include "RobustnessSupport.h"
#include "common/Error.h"
#include "common/platform/FaultInjection.h"
#include "delivery/Delivery.h"
#include "intake/Intake.h"
#include "store/Backup.h"
#include "store/IntakeRecord.h"
#include "tests/host/FillSoluc.h"
#include "workfolder/Restore.h"
#include "workfolder/SwapRecord.h"

#include <gtest/gtest.h>

namespace quelvane::robustness {
namespace {

namespace fs = std::filesystem;
using platform::FaultInjection;

constexpr std::time_t someMoment = 1'726'000'000;

class SwapIntegrity : public RunFolders, public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(work);
        fs::create_directories(documents);
        fs::copy_file(fs::path(QUELVANE_TEST_DATA) / "intake" / "golden" / "centro.xml", golden);
        fs::copy_file(exampleDocument(), example);
        intake::runIntake(store::Store::ofUser(), golden, work);
        testhost::fillSoluc(work);
    }

    // The centre that the intake record of the working folder names; "none" without a record.
    std::string recordedCodigo() const
    {
        const store::IntakeRecordReading reading = store::readIntakeRecord(store, work);
        EXPECT_FALSE(reading.damaged);
        return reading.record ? reading.record->codigo : "none";
    }

    // The error of a delivery of `document`; empty when it delivers.
    std::string deliveryError(const fs::path& document) const
    {
        try {
            delivery::runDelivery(store::Store::ofUser(), document, work, someMoment);
        } catch (const Error& error) {
            return error.what();
        }
        return {};
    }

    fs::path golden = documents / "centro.xml";
    fs::path example = documents / "centro-ejemplo.xml";
};

fs::path stagingFolderOf(const fs::path& work)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(work))
        if (entry.path().filename().string().starts_with(".quelvane-intake-"))
            return entry.path();
    return {};
}

// The staging folder emptied or changed by another program while the intake makes its backup, or
// a table taken from it while the intake lists what it built: the intake stops with nothing
// changed and no backup of a swap that never happened, instead of swapping in what is left (and
// so removing the table taken from the working folder).
TEST_F(SwapIntegrity, AStagingFolderChangedBeforeTheSwapStopsTheIntake)
{
    enum class When { Backup, Listing };
    struct Case {
        const char* what;
        When when;
        std::function<void(const fs::path& staging)> meddle;
    };
    const std::vector<Case> cases {
        {"a table taken while the intake lists them", When::Listing,
         [](const fs::path& staging) { fs::remove(staging / "ASIGT.DBF"); }},
        {"emptied", When::Backup,
         [](const fs::path& staging) {
             for (const fs::directory_entry& entry : fs::directory_iterator(staging))
                 fs::remove(entry.path());
         }},
        {"one table changed", When::Backup,
         [](const fs::path& staging) {
             std::string bytes = readFile(staging / "ASIGT.DBF");
             bytes.back() ^= 0x01;
             writeFile(staging / "ASIGT.DBF", bytes);
         }},
    };
    std::vector<platform::FileOperationSeen> seen;
    {
        FaultInjection counting;
        intake::runIntake(store::Store::ofUser(), example, work);
        seen = counting.seen();
    }
    workfolder::restoreBackup(store, work, "");
    // The first operation of the backup in the store.
    std::size_t backupStarts = 0;
    for (std::size_t i = 0; i < seen.size() && backupStarts == 0; ++i)
        if (seen[i].file.string().starts_with(store.string()))
            backupStarts = i + 1;
    ASSERT_GT(backupStarts, 0u);
    // The listing opens the first table, ASIGNOMT, after every loader is done with it: the last
    // opening of that file in the staging folder before the backup.
    std::size_t listingStarts = 0;
    for (std::size_t i = 0; i + 1 < backupStarts; ++i)
        if (seen[i].operation == platform::FileOperation::Open && seen[i].file.filename() == "ASIGNOMT.DBF"
            && seen[i].file.parent_path().filename().string().starts_with(".quelvane-intake-"))
            listingStarts = i + 1;
    ASSERT_GT(listingStarts, 0u);

    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const auto tables = snapshot(work);
        const std::size_t backups = store::listBackups(store, work).size();
        const std::string codigo = recordedCodigo();
        bool meddled = false;
        try {
            FaultInjection other(test.when == When::Backup ? backupStarts : listingStarts, [&] {
                test.meddle(stagingFolderOf(work));
                meddled = true;
            });
            intake::runIntake(store::Store::ofUser(), example, work);
            ADD_FAILURE() << "the intake went through";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("No se ha cambiado nada"), std::string::npos) << message;
        }
        EXPECT_TRUE(meddled);
        EXPECT_EQ(snapshot(work), tables);
        EXPECT_EQ(store::listBackups(store, work).size(), backups);
        EXPECT_EQ(recordedCodigo(), codigo);
    }
}

// Restore puts back the record kept with the backup, with its tables; undoing the restore brings
// the other record back. Delivery goes by it.
TEST_F(SwapIntegrity, RestorePutsBackTheRecordOfTheTablesItPutsBack)
{
    ASSERT_EQ(recordedCodigo(), "35000001");
    intake::runIntake(store::Store::ofUser(), example, work);
    testhost::fillSoluc(work);
    ASSERT_EQ(recordedCodigo(), "35999999");

    const workfolder::RestoreResult restored = workfolder::restoreBackup(store, work, "");
    EXPECT_EQ(recordedCodigo(), "35000001");
    EXPECT_NE(deliveryError(example).find("se cargaron del centro 35000001"), std::string::npos);
    EXPECT_EQ(deliveryError(golden), "");

    workfolder::restoreBackup(store, work, restored.previous.id);
    EXPECT_EQ(recordedCodigo(), "35999999");
    EXPECT_NE(deliveryError(golden).find("se cargaron del centro 35999999"), std::string::npos);
    EXPECT_EQ(deliveryError(example), "");
}

// A centre document whose path holds a line break (where paths may) or a "%" is recorded and checked like any other.
TEST_F(SwapIntegrity, ACentreDocumentPathOfAnyCharactersIsRecorded)
{
#ifdef _WIN32
    const std::vector<std::string> names {"por ciento %0A%25"};
#else
    const std::vector<std::string> names {"dos\nlíneas", "retorno\r%0A%25"};
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const fs::path odd = documents / platform::pathFromText(name) / "centro-ejemplo.xml";
        fs::create_directories(odd.parent_path());
        fs::copy_file(exampleDocument(), odd, fs::copy_options::overwrite_existing);
        intake::runIntake(store::Store::ofUser(), odd, work);
        testhost::fillSoluc(work);
        const store::IntakeRecordReading reading = store::readIntakeRecord(store, work);
        ASSERT_TRUE(reading.record);
        EXPECT_EQ(reading.record->centreDocument, fs::weakly_canonical(odd));
        EXPECT_NE(deliveryError(golden).find("se cargaron del centro 35999999"), std::string::npos);
        EXPECT_EQ(deliveryError(odd), "");
    }
}

} // namespace
} // namespace quelvane::robustness

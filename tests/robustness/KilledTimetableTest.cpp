// A delivery and a restore of a kept timetable document killed before each of their file
// operations. Whatever the step, the document is whole (the old one or the new one), a document
// that was replaced has its copy in the store, and once the next delivery has run the store holds
// only complete copies, each a file of its own, and nothing is left beside the document.
#include "RobustnessSupport.h"
#include "common/hash/Sha256.h"
#include "common/platform/FaultInjection.h"
#include "delivery/Delivery.h"
#include "delivery/TimetableCopies.h"
#include "intake/Intake.h"
#include "store/StoreFolders.h"
#include "tests/host/FillSoluc.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace quelvane::robustness {
namespace {

namespace fs = std::filesystem;
using platform::FaultInjection;

constexpr std::time_t someMoment = 1'726'000'000;

class KilledTimetable : public RunFolders, public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(documents);
        fs::create_directories(work);
        fs::copy_file(exampleDocument(), document);
        intake::runIntake(store::Store::ofUser(), document, work);
        testhost::fillSoluc(work);
    }

    fs::path timetables() const { return store / "timetables"; }

    // The bytes of every complete copy in the store.
    std::multiset<std::string> keptBytes() const
    {
        std::multiset<std::string> kept;
        for (const delivery::TimetableCopy& copy : store::listTimetableCopies(timetables()))
            kept.insert(readFile(copy.file()));
        return kept;
    }

    // After the next run: every folder of the store is a complete copy that verifies, with a file
    // of its own, and beside the document there is only the document.
    void expectTidy()
    {
        const std::vector<fs::path> folders = store::idFolders(timetables());
        const std::vector<delivery::TimetableCopy> copies = store::listTimetableCopies(timetables());
        EXPECT_EQ(folders.size(), copies.size()) << "a copy folder without its manifest was left";
        for (const delivery::TimetableCopy& copy : copies) {
            EXPECT_EQ(fs::hard_link_count(copy.file()), 1u) << copy.file();
            EXPECT_EQ(hash::sha256Hex(readFile(copy.file())), copy.sha256) << copy.file();
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(documents))
            EXPECT_TRUE(entry.path() == document || entry.path() == output) << entry.path();
    }

    // Runs `run` once to count its operations, then once per operation in a child stopped
    // before it; `reset` puts the document and the store back each time.
    void killAtEveryStep(const std::function<void()>& run, const std::function<void()>& reset)
    {
        reset();
        const std::string old = readFile(output);
        const std::multiset<std::string> keptBefore = keptBytes();
        std::size_t operations = 0;
        {
            FaultInjection counting;
            run();
            operations = counting.count();
        }
        const std::string replaced = readFile(output);
        ASSERT_NE(old, replaced);
        ASSERT_GT(operations, 5u);

        std::size_t whole = 0;
        for (std::size_t step = 1; step <= operations; ++step) {
            SCOPED_TRACE("stopped before operation " + std::to_string(step) + " of " + std::to_string(operations));
            reset();
            const ChildOutcome child = runLimited(
                [&](const auto&) {
                    FaultInjection stopping(step, platform::Fault::Stop);
                    run();
                },
                0, std::chrono::seconds(120));
            ASSERT_TRUE(child.finished);
            ASSERT_EQ(child.exitCode, platform::stoppedExitCode);

            const std::string now = readFile(output);
            EXPECT_TRUE(now == old || now == replaced) << "the document is neither the old one nor the new one";
            if (now != old) {
                ++whole;
                std::multiset<std::string> kept = keptBytes();
                EXPECT_GT(kept.count(old), keptBefore.count(old)) << "the document was replaced without its copy";
            }
            delivery::runDelivery(store::Store::ofUser(), document, work, someMoment);
            expectTidy();
            if (HasFatalFailure())
                return;
        }
        std::cout << operations << " steps, " << whole << " with the document already replaced\n";
    }

    fs::path document = documents / "centro.xml";
    fs::path output = delivery::outputPathFor(document);
    const std::string handEdited = "<?xml version=\"1.0\"?>\n<Centro Nombre=\"a mano\"><horario/></Centro>\n";
};

TEST_F(KilledTimetable, DeliveryOverAnEarlierDocument)
{
    killAtEveryStep([&] { delivery::runDelivery(store::Store::ofUser(), document, work, someMoment); },
                    [&] {
                        fs::remove_all(timetables());
                        writeFile(output, handEdited);
                    });
}

TEST_F(KilledTimetable, RestoreOfAKeptDocument)
{
    // A copy of the hand-edited document, and the delivered one in its place.
    writeFile(output, handEdited);
    const std::string id = delivery::runDelivery(store::Store::ofUser(), document, work, someMoment).previousKept->id;
    const fs::path initialStore = scratch.path() / "copias-iniciales";
    fs::copy(timetables(), initialStore, fs::copy_options::recursive);
    const std::string delivered = readFile(output);
    killAtEveryStep([&] { delivery::restoreTimetable(timetables(), id); },
                    [&] {
                        fs::remove_all(timetables());
                        fs::copy(initialStore, timetables(), fs::copy_options::recursive);
                        writeFile(output, delivered);
                    });
}

} // namespace
} // namespace quelvane::robustness

#include "IntakeTestSupport.h"
#include "common/Error.h"
#include "common/platform/FaultInjection.h"
#include "intake/Intake.h"
#include "workfolder/Restore.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quelvane::intake {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// The tables are built, or restored from a backup, in a hidden folder inside the working folder.
// Whichever file operation there fails, the message names the working folder and its table, in
// Spanish, and not the hidden folder, which the staff never see.
TEST(FailureMessages, NameTheWorkingFolderNotTheStagingFolder)
{
    struct Case {
        const char* run;
        const char* hidden; // the start of the hidden folder's name
        std::function<void(const fs::path& document, const fs::path& work)> start;
        std::size_t operations; // at least this many kinds fail in the hidden folder
    };
    const std::vector<Case> cases {
        {"intake", ".quelvane-intake-",
         [](const fs::path& document, const fs::path& work) {
             (void)runIntake(store::Store::ofUser(), document, work);
         },
         5},
        {"restore", ".quelvane-restore-",
         [](const fs::path&, const fs::path& work) {
             (void)workfolder::restoreBackup(store::Store::ofUser(), work, "");
         },
         4},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.run);
        const OwnBackupStore store;
        const TempFolder documents;
        const TempFolder work;
        const fs::path document = documents.path() / "centro.xml";
        writeFile(document,
                  centre("<Materias><Materia Codigo=\"MAT\" Denominacion=\"Matemáticas\"/>"
                         "<Materia Codigo=\"LEN\" Denominacion=\"Lengua\"/></Materias>"));
        // A restore puts back the tables of a first intake, which a second one replaced; each
        // attempt starts from there.
        const auto prepare = [&] {
            if (std::string_view(test.run) != "restore")
                return;
            for (const fs::directory_entry& entry : fs::directory_iterator(work.path()))
                fs::remove_all(entry.path());
            fs::remove_all(store::Store::ofUser().root());
            (void)runIntake(store::Store::ofUser(), document, work.path());
            (void)runIntake(store::Store::ofUser(), document, work.path());
        };
        prepare();

        std::vector<platform::FileOperationSeen> seen;
        {
            platform::FaultInjection counting;
            test.start(document, work.path());
            seen = counting.seen();
        }
        std::set<platform::FileOperation> tried;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const std::string file = seen[i].file.string();
            if (file.find(test.hidden) == std::string::npos || !tried.insert(seen[i].operation).second)
                continue;
            SCOPED_TRACE(std::string(platform::operationName(seen[i].operation)) + " " + file);
            prepare();
            std::string message;
            try {
                platform::FaultInjection faults(i + 1);
                test.start(document, work.path());
            } catch (const Error& error) {
                message = error.what();
            }
            EXPECT_EQ(message.find(test.hidden), std::string::npos) << message;
            EXPECT_NE(message.find(work.path().string()), std::string::npos) << message;
            EXPECT_EQ(message.rfind("No se pudo ", 0), 0u) << message;
        }
        EXPECT_GE(tried.size(), test.operations);
    }
}

} // namespace
} // namespace quelvane::intake

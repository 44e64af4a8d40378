#include "IntakeTestSupport.h"
#include "common/Error.h"
#include "common/platform/FaultInjection.h"
#include "intake/Intake.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace quelvane::intake {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// The tables are built in a hidden folder inside the working folder. Whichever file operation
// there fails, the message names the working folder and its table, in Spanish, and not the
// hidden folder, which the staff never see.
TEST(FailureMessages, NameTheWorkingFolderNotTheStagingFolder)
{
    const OwnBackupStore store;
    const TempFolder documents;
    const TempFolder work;
    const fs::path document = documents.path() / "centro.xml";
    writeFile(document,
              centre("<Materias><Materia Codigo=\"MAT\" Denominacion=\"Matemáticas\"/>"
                     "<Materia Codigo=\"LEN\" Denominacion=\"Lengua\"/></Materias>"));

    std::vector<platform::FileOperationSeen> seen;
    {
        platform::FaultInjection counting;
        (void)runIntake(store::Store::ofUser(), document, work.path());
        seen = counting.seen();
    }
    std::set<platform::FileOperation> tried;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const std::string file = seen[i].file.string();
        if (file.find(".quelvane-intake-") == std::string::npos || !tried.insert(seen[i].operation).second)
            continue;
        SCOPED_TRACE(std::string(platform::operationName(seen[i].operation)) + " " + file);
        std::string message;
        try {
            platform::FaultInjection faults(i + 1);
            (void)runIntake(store::Store::ofUser(), document, work.path());
        } catch (const Error& error) {
            message = error.what();
        }
        EXPECT_EQ(message.find(".quelvane-intake-"), std::string::npos) << message;
        EXPECT_NE(message.find(work.path().string()), std::string::npos) << message;
        EXPECT_EQ(message.rfind("No se pudo ", 0), 0u) << message;
    }
    EXPECT_GE(tried.size(), 5u);
}

} // namespace
} // namespace quelvane::intake

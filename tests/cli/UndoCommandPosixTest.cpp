#include "CliSafetySupport.h"
#include "common/platform/ExclusiveFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// Pasted into a POSIX shell: the command line that the window and quelvane-cli print for
// Windows is quoted for cmd, whose quoting the platform tests check word by word.
namespace quelvane::cli {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// The undo line is pasted into a shell as it stands, whatever the working folder's name holds.
TEST(UndoCommand, PastedIntoTheShellUndoesTheIntake)
{
    const TempFolder top;
    const TempFolder stores;
    const fs::path work = top.path() / "l'aula \"$HOME\" `x` %PATH%";
    fs::create_directory(work);
    writeFile(work / "CURSOST.DBF", "courses");
    writeFile(top.path() / "centro.xml", newDocument);
    const auto before = snapshot(work);
    const std::string environment = "QUELVANE_BACKUP_DIR=" + quoted(stores.path().string());

    const Outcome intake = runCli(
        "intake " + quoted((top.path() / "centro.xml").string()) + " --workdir " + quoted(work.string()), environment);
    ASSERT_EQ(intake.exitCode, 0) << intake.err;
    const std::string marker = "Para deshacer esta carga: quelvane-cli ";
    const std::size_t at = intake.out.find(marker);
    ASSERT_NE(at, std::string::npos) << intake.out;
    const std::size_t start = at + marker.size();
    const std::string pasted = intake.out.substr(start, intake.out.find('\n', start) - start);

    const Outcome undone = runCli(pasted, environment);
    EXPECT_EQ(undone.exitCode, 0) << pasted << "\n" << undone.err;
    EXPECT_EQ(snapshot(work), before);
}

} // namespace
} // namespace quelvane::cli

/*
 * Each test drives the command-line program through run(), which gives back its exit code and both
 * output streams. It compares snapshot() of the working folder before and after a command to show
 * that the command changed nothing or put everything back. The intake prints an undo line naming a
 * backup id, which undoId extracts so that later backups and restore calls can look for that id.
 * The cases cover a full intake, listing and restore, restores with no backup or an unknown id, a
 * table held open, a folder held by another lock, swap records left behind, and folders sitting
 * where those records go.
 */
#include "CliSafetySupport.h"
#include "common/platform/ExclusiveFile.h"
#include "workfolder/FolderLock.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace quelvane::cli {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

class BackupCommands : public SafetyCommand, public testing::Test {
protected:
    // The id that the intake's summary names in its undo line.
    static std::string undoId(const std::string& summary)
    {
        // The id runs from just after the marker up to the next space. If no space follows, find
        // gives npos and substr clamps the count, so the rest of the text is taken. Without the
        // marker the result is empty, which the callers' ASSERT_FALSE or a failed restore exposes.
        const std::string marker = "quelvane-cli restore ";
        const std::size_t at = summary.find(marker);
        if (at == std::string::npos)
            return {};
        const std::size_t start = at + marker.size();
        return summary.substr(start, summary.find(' ', start) - start);
    }
};

TEST_F(BackupCommands, IntakeListRestore)
{
    const auto before = snapshot(work.path());
    // The intake must report where it copied the old files, under the store folder named by the
    // id.
    const Outcome intake = run("intake " + document("centro.xml"));
    ASSERT_EQ(intake.exitCode, 0) << intake.err;
    const std::string id = undoId(intake.out);
    ASSERT_FALSE(id.empty()) << intake.out;
    EXPECT_NE(intake.out.find("Copia de seguridad de los archivos anteriores: " + (store() / id).string()),
              std::string::npos)
        << intake.out;

    // The plain listing names the backup's id, the document whose intake it preceded, every table
    // it saved, and the intake's report file inside the backup folder.
    const Outcome listed = run("backups");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find(id), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("copia anterior a la carga de " + (documents.path() / "centro.xml").string()),
              std::string::npos)
        << listed.out;
    EXPECT_NE(
        listed.out.find("tablas guardadas: ASIGNOMT, ASIGT, AULAT, COUNTSES, CURSOST, DIASHORAST, GRUPOST, PROFT"),
        std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("informe de la carga: " + (store() / id / "quelvane-informe.txt").string() + "\n"),
              std::string::npos)
        << listed.out;
    const Outcome listedJson = run("backups --json");
    EXPECT_TRUE(isJson(listedJson.out)) << listedJson.out;
    EXPECT_NE(listedJson.out.find("\"id\":\"" + id + "\""), std::string::npos) << listedJson.out;

    // With no id given and this intake's backup the only one, restore picks that backup, names it
    // in the JSON, and leaves the working folder byte-for-byte as it was before the intake.
    const Outcome restored = run("restore --json");
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_TRUE(isJson(restored.out)) << restored.out;
    EXPECT_NE(restored.out.find("\"restored\":{\"id\":\"" + id + "\""), std::string::npos) << restored.out;
    EXPECT_EQ(snapshot(work.path()), before);
}

TEST_F(BackupCommands, NothingToRestoreIsAMissingInput)
{
    // Exit code 3 marks missing input. That covers both an empty store and an id no backup has.
    // The unknown id must be echoed on stderr.
    const Outcome none = run("restore");
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_NE(none.err.find("No hay ninguna copia de seguridad"), std::string::npos) << none.err;
    run("intake " + document("centro.xml"));
    const Outcome unknown = run("restore 20200101-000000-000-zzzz");
    EXPECT_EQ(unknown.exitCode, 3);
    EXPECT_NE(unknown.err.find("20200101-000000-000-zzzz"), std::string::npos) << unknown.err;
    // A failed restore must not leave the store unreadable for the listing.
    const Outcome listed = run("backups");
    EXPECT_EQ(listed.exitCode, 0);
}

TEST_F(BackupCommands, RestoreOfATableHeldOpenChangesNothing)
{
    const std::string id = undoId(run("intake " + document("centro.xml")).out);
    // The held file stays open until the test ends, so the restore below cannot replace AULAT. The
    // restore must fail with exit code 1, print nothing on stdout, name the table on stderr, and
    // change nothing.
    const platform::ExclusiveFile held(work.path() / "AULAT.DBF");
    const auto before = snapshot(work.path());
    const Outcome outcome = run("restore " + id);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("AULAT"), std::string::npos) << outcome.err;
    EXPECT_EQ(snapshot(work.path()), before);
}

// While another run holds the working folder, every command that works in it stops at once with
// exit code 1, saying so, and changes nothing.
TEST_F(BackupCommands, ABusyWorkingFolderStopsEveryCommandWithExitCodeOne)
{
    const auto before = snapshot(work.path());
    // The test itself holds the exclusive lock for the whole loop, so every run it starts finds
    // the folder busy.
    const workfolder::FolderLock intakeUnderWay(work.path(), workfolder::FolderLock::Mode::Exclusive);
    const std::string busy = "Otra carga o restauración está en marcha en la carpeta de trabajo «"
        + work.path().string() + "»; espere a que termine.";
    for (const std::string& command : {"intake " + document("centro.xml"), std::string("restore"),
                                       "deliver " + document("centro.xml"), "check " + document("centro.xml")}) {
        SCOPED_TRACE(command);
        const Outcome outcome = run(command);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_NE(outcome.err.find(busy), std::string::npos) << outcome.err;
        // The JSON form of each command must report the same condition by its code, folderBusy.
        const Outcome json = run(command + " --json");
        EXPECT_NE(json.out.find("\"code\":\"folderBusy\""), std::string::npos) << json.out;
    }
    EXPECT_EQ(snapshot(work.path()), before);
    // No backup may have been started, so the store is either absent or empty.
    EXPECT_FALSE(fs::exists(store()) && !fs::is_empty(store()));
}

// A swap that a killed run left half done waits for the next run, and a backup whose swap had to
// be finished or undone keeps a note: the listing says both.
TEST_F(BackupCommands, TheListingSaysWhatAKilledRunLeft)
{
    const Outcome intake = run("intake " + document("centro.xml"));
    ASSERT_EQ(intake.exitCode, 0) << intake.err;
    const std::string id = undoId(intake.out);
    // A recovery note in the backup's folder says the intake after it was rolled back, so the
    // listing must say the earlier tables were put back, and JSON must show recovery completed
    // false.
    writeFile(store() / id / "quelvane-recuperacion.txt", "rolled-back 1726000000000\n");
    // A swap record in the working folder with no lock held means a swap is still pending. That is
    // why the listing must begin with the half-done warning: rfind at 0 tests for a prefix.
    writeFile(work.path() / ".quelvane-swap", "the record of a swap under way");

    const Outcome listed = run("backups");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind("Una carga o restauración anterior quedó a medias", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find("la carga que siguió a esta copia se interrumpió; la ejecución siguiente devolvió las "
                              "tablas de antes"),
              std::string::npos)
        << listed.out;
    const Outcome json = run("backups --json");
    EXPECT_NE(json.out.find("\"swapPending\":true"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"recovery\":{\"completed\":false"), std::string::npos) << json.out;

    // The same record while an intake holds the folder is that intake's own swap, not one left
    // half done.
    const workfolder::FolderLock intakeUnderWay(work.path(), workfolder::FolderLock::Mode::Exclusive);
    // Once the lock is held, the same listing must instead begin by saying a run is under way,
    // with swapPending false and runUnderWay true.
    const Outcome live = run("backups");
    EXPECT_EQ(live.out.rfind("Una carga o restauración está en marcha en la carpeta de trabajo", 0), 0u) << live.out;
    EXPECT_EQ(live.out.find("quedó a medias"), std::string::npos) << live.out;
    const Outcome liveJson = run("backups --json");
    EXPECT_NE(liveJson.out.find("\"swapPending\":false,\"runUnderWay\":true"), std::string::npos) << liveJson.out;
}

// A folder where the record of a swap goes is named as what it is, with what to do, by every run
// that would have read the record.
TEST_F(BackupCommands, AFolderInPlaceOfTheSwapRecordIsNamed)
{
    ASSERT_EQ(run("intake " + document("centro.xml")).exitCode, 0);
    // Each record name is tested alone: the folder is created, intake and deliver must both fail
    // with exit code 1 and tell the user to move it, and it is removed before the next name.
    for (const char* record : {".quelvane-swap", ".quelvane-swap-done"}) {
        SCOPED_TRACE(record);
        fs::create_directory(work.path() / record);
        const auto before = snapshot(work.path());
        for (const std::string& command : {"intake " + document("centro.xml"), "deliver " + document("centro.xml")}) {
            const Outcome outcome = run(command);
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_NE(outcome.err.find("hay una carpeta llamada " + std::string(record)
                                       + ", el nombre del archivo en el que este programa anota"),
                      std::string::npos)
                << outcome.err;
            EXPECT_NE(outcome.err.find("Muévala a otro sitio"), std::string::npos) << outcome.err;
        }
        EXPECT_EQ(snapshot(work.path()), before);
        fs::remove(work.path() / record);
    }
}

} // namespace
} // namespace quelvane::cli

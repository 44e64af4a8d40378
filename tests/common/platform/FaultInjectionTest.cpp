/*
 * Tests the FaultInjection guard, which records each file operation the platform layer performs on
 * its thread; given a number N, it makes the Nth of them fail. Most tests first count an
 * operation's steps under a guard that injects nothing, then fail each step in turn. Each failing
 * run must throw Error with the expected message prefix, leave the target with its old bytes, and
 * leave no stray file beside it. Guards nest: while an inner guard lives, only it counts and
 * injects, and operations on other threads are not seen.
 */
#include "common/platform/FaultInjection.h"

#include "TestFiles.h"
#include "common/Error.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/Files.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace quelvane;
using namespace quelvane::platform;
using quelvane::testsupport::namesIn;
using quelvane::testsupport::TempFolder;
using quelvane::testsupport::writeFile;

namespace {

namespace fs = std::filesystem;

// Keeps only the kind of each recorded operation, so a whole sequence can be compared in one
// expectation.
std::vector<FileOperation> operations(const FaultInjection& faults)
{
    std::vector<FileOperation> seen;
    for (const FileOperationSeen& operation : faults.seen())
        seen.push_back(operation.operation);
    return seen;
}

// The replace-by-rename of a file is five operations, and whichever of them fails, the old
// file is still there with its bytes and nothing is left beside it.
TEST(FaultInjection, EveryStepOfAnAtomicWriteFailsCleanly)
{
    TempFolder folder;
    const fs::path target = folder.path() / "salida.xml";
    writeFile(target, "old bytes");
    const std::string replacement(10000, 'n');

    std::size_t steps = 0;
    {
        FaultInjection counting;
        atomicWriteFile(target, replacement);
        EXPECT_EQ(operations(counting),
                  (std::vector<FileOperation> {FileOperation::Create, FileOperation::Write, FileOperation::Flush,
                                               FileOperation::Close, FileOperation::Rename}));
        EXPECT_FALSE(counting.injected());
        // The count from this clean run bounds the loop below, which then fails each step once,
        // here the five listed above.
        steps = counting.count();
    }
    // The counting run did replace the file, so the old bytes go back before the failing runs
    // compare against them.
    writeFile(target, "old bytes");

    // The number is 1-based: FaultInjection(1) fails the first operation, Create, and 5 fails the
    // Rename.
    for (std::size_t failing = 1; failing <= steps; ++failing) {
        SCOPED_TRACE(failing);
        FaultInjection faults(failing);
        try {
            atomicWriteFile(target, replacement);
            ADD_FAILURE() << "the write should have failed";
        } catch (const Error& error) {
            // rfind at position 0 returning 0 is a starts-with test: the message must begin with
            // this text and the target's path, whatever detail follows.
            EXPECT_EQ(std::string(error.what()).rfind("No se pudo escribir el archivo " + target.string(), 0), 0u)
                << error.what();
        }
        EXPECT_TRUE(faults.injected());
        EXPECT_EQ(testsupport::readFile(target), "old bytes");
        // The temporary file the write goes through must be gone too, not only the target intact.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> {"salida.xml"});
    }
}

// Written in pieces, the file appears whole at commit; a writer dropped before commit, or one
// whose second piece fails, leaves the old file and nothing beside it.
TEST(FaultInjection, AFileWrittenInPiecesAppearsWholeOrNotAtAll)
{
    TempFolder folder;
    const fs::path target = folder.path() / "salida.xml";
    writeFile(target, "old bytes");
    {
        AtomicFileWriter writer(target);
        writer.write("first ");
        writer.write("second");
        // Before commit, the pieces are invisible at the target; leaving the scope drops the
        // writer uncommitted.
        EXPECT_EQ(testsupport::readFile(target), "old bytes");
    }
    EXPECT_EQ(testsupport::readFile(target), "old bytes");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> {"salida.xml"});

    {
        FaultInjection faults(3); // create, write, write
        AtomicFileWriter writer(target);
        writer.write("first ");
        EXPECT_THROW(writer.write("second"), Error);
        // After a failed piece, commit also throws instead of publishing a partial file.
        EXPECT_THROW(writer.commit(), Error);
    }
    EXPECT_EQ(testsupport::readFile(target), "old bytes");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> {"salida.xml"});

    AtomicFileWriter writer(target);
    writer.write("first ");
    writer.write("second");
    writer.commit();
    EXPECT_EQ(testsupport::readFile(target), "first second");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> {"salida.xml"});
}

TEST(FaultInjection, EachPlatformOperationReportsItsInjectedFailure)
{
    TempFolder folder;
    const fs::path file = folder.path() / "TABLA.DBF";
    writeFile(file, "0123456789");

    struct Case {
        const char* what;
        std::function<void()> run;
        std::string message;
    };
    const std::vector<Case> cases {
        {"readFile open", [&] { readFile(file); }, "No se pudo abrir el archivo"},
        {"removeFile", [&] { removeFile(file); }, "No se pudo borrar el archivo"},
        {"renameFile", [&] { renameFile(file, folder.path() / "OTRA.DBF"); }, "No se pudo mover el archivo"},
        {"createFolder", [&] { createFolder(folder.path() / "sub"); }, "No se pudo crear la carpeta"},
        {"linkFile", [&] { linkFile(file, folder.path() / "OTRA.DBF"); }, "No se pudo enlazar el archivo"},
        {"readFilePieces open", [&] { readFilePieces(file, [](std::string_view) {}); }, "No se pudo abrir el archivo"},
        {"syncFileData", [&] { syncFileData(file); }, "No se pudo guardar en el disco el archivo"},
        {"ExclusiveFile open", [&] { ExclusiveFile held(file); }, "No se pudo abrir el archivo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultInjection faults(1);
        try {
            // Every call fails at its first operation, so the message must be the one for that
            // call's first step, such as opening for reads.
            c.run();
            ADD_FAILURE() << "should have failed";
        } catch (const FileInUse&) {
            ADD_FAILURE() << "an injected failure is no file in use";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
        EXPECT_EQ(faults.count(), 1u);
    }
    // None of the failed calls removed, moved, linked or created anything.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string> {"TABLA.DBF"});
    EXPECT_EQ(testsupport::readFile(file), "0123456789");
}

// A copy (a backup's, a kept timetable's) that fails at any of its file operations throws and
// leaves nothing where it was going: neither the copy nor the file it is written into first.
TEST(FaultInjection, ACopyFailingAtAnyStepLeavesNothing)
{
    TempFolder folder;
    const fs::path source = folder.path() / "ASIGT.DBF";
    writeFile(source, std::string(300000, 'x'));
    const fs::path kept = folder.path() / "copia";
    fs::create_directory(kept);
    std::size_t steps = 0;
    {
        FaultInjection counting;
        copyFile(
            source, kept / "ASIGT.DBF", [](std::string_view) {}, Flush::Later);
        steps = counting.count();
    }
    // More than two steps means some failures fall between the first and last operations, not only
    // at their ends.
    ASSERT_GT(steps, 2u);
    // The counting copy succeeded, so it is removed; each failing run must then leave kept empty.
    fs::remove(kept / "ASIGT.DBF");
    for (std::size_t failing = 1; failing <= steps; ++failing) {
        SCOPED_TRACE(failing);
        {
            FaultInjection faults(failing);
            EXPECT_THROW(copyFile(
                             source, kept / "ASIGT.DBF", [](std::string_view) {}, Flush::Later),
                         Error);
        }
        EXPECT_EQ(namesIn(kept), std::vector<std::string> {});
    }
    EXPECT_EQ(testsupport::readFile(source), std::string(300000, 'x'));
}

// Replacing a table's content in place, each step can fail; a failing close still lets the
// file go, so that the run's error is the only consequence.
TEST(FaultInjection, ExclusiveFileStepsFailAndCloseReleasesTheFile)
{
    TempFolder folder;
    const fs::path file = folder.path() / "TABLA.DBF";
    writeFile(file, "0123456789");

    {
        FaultInjection counting;
        ExclusiveFile held(file);
        held.readAll();
        held.replaceContent("abcdefghij");
        held.close();
        EXPECT_EQ(operations(counting),
                  (std::vector<FileOperation> {FileOperation::Open, FileOperation::Read, FileOperation::Write,
                                               FileOperation::Flush, FileOperation::Close}));
    }
    // Starting at 2 skips failing the Open, which would throw from the constructor outside
    // EXPECT_THROW; 2 to 5 fail Read, Write, Flush and Close.
    for (std::size_t failing = 2; failing <= 5; ++failing) {
        SCOPED_TRACE(failing);
        FaultInjection faults(failing);
        ExclusiveFile held(file);
        EXPECT_THROW(
            {
                held.readAll();
                held.replaceContent("ABCDEFGHIJ");
                held.close();
            },
            Error);
        // Closing again after a failed close must not throw, and must leave the file closed.
        held.close();
        EXPECT_FALSE(held.isOpen());
        ExclusiveFile again(file); // not held any more
    }

    // A failing write stops half-way, as on a full disk.
    writeFile(file, "0123456789");
    {
        // The second operation is the Write after Open; the expected content shows only the first
        // five of the ten new bytes landed, and the old tail stayed.
        FaultInjection faults(2);
        ExclusiveFile held(file);
        EXPECT_THROW(held.replaceContent("abcdefghij"), Error);
    }
    EXPECT_EQ(testsupport::readFile(file), "abcde56789");
}

TEST(FaultInjection, GuardsNestAndStayOnTheirThread)
{
    TempFolder folder;
    const fs::path file = folder.path() / "a.txt";
    writeFile(file, "a");

    // Built without a number, this guard only counts.
    FaultInjection outer;
    {
        FaultInjection inner(1);
        EXPECT_THROW(readFile(file), Error);
        // Another thread reads normally while the inner guard is active on this one.
        std::thread other([&] { EXPECT_EQ(readFile(file), "a"); });
        other.join();
        // The thread's open and read were not counted here, only this thread's failed open.
        EXPECT_EQ(inner.count(), 1u);
    }
    EXPECT_EQ(readFile(file), "a");
    EXPECT_EQ(outer.count(), 2u); // open and read, after the inner guard went
}

} // namespace

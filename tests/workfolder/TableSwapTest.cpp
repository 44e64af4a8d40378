#include "workfolder/TableSwap.h"

#include "TestFiles.h"
#include "common/Error.h"
#include "common/hash/SealedText.h"
#include "common/hash/Sha256.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/Files.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quelvane::workfolder {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

const std::vector<std::string> names {"ASIGNOMT.DBF", "ASIGNOMT.MDX", "PROFT.DBF",    "PROFT.MDX",
                                      "CURSOST.DBF",  "CURSOST.MDX",  "COUNTSES.DBF", "COUNTSES.MDX"};

// Old tables (one with a stale index, one only the host has, one with a name in small letters)
// and new ones (one with an index the old one lacked).
void prepare(const fs::path& work, const fs::path& staging)
{
    writeFile(work / "ASIGNOMT.DBF", "old subjects");
    writeFile(work / "ASIGNOMT.MDX", "old subjects index");
    writeFile(work / "proft.dbf", "old teachers");
    writeFile(work / "CURSOST.DBF", "old courses");
    writeFile(work / "SOLUC.DBF", "solution");
    writeFile(staging / "ASIGNOMT.DBF", "new subjects");
    writeFile(staging / "PROFT.DBF", "new teachers");
    writeFile(staging / "COUNTSES.DBF", "new lengths");
    writeFile(staging / "COUNTSES.MDX", "new lengths index");
}

// The swap of what the staging folder holds as the test left it.
SwapIn asStaged(const fs::path& staging)
{
    return SwapIn {.staged = stagedFiles(staging, names), .owner = {}, .centre = {}};
}

class Swap : public testing::Test {
protected:
    void SetUp() override { prepare(work.path(), staging.path()); }

    TempFolder work;
    TempFolder staging;
};

TEST_F(Swap, NewFilesInOldOnesGone)
{
    int renames = 0;
    swapTables(work.path(), staging.path(), names, asStaged(staging.path()),
               [&renames](const fs::path& from, const fs::path& to) {
                   ++renames;
                   platform::renameFile(from, to);
               });
    EXPECT_EQ(renames, 4 + 4); // four old files aside, four new ones in
    const std::map<std::string, std::string> expected {{"ASIGNOMT.DBF", "new subjects"},
                                                       {"COUNTSES.DBF", "new lengths"},
                                                       {"COUNTSES.MDX", "new lengths index"},
                                                       {"PROFT.DBF", "new teachers"},
                                                       {"SOLUC.DBF", "solution"}};
    EXPECT_EQ(snapshot(work.path()), expected);
}

// Every rename of the swap in turn fails: the folder is put back as it was each time, and no
// folder of ours is left behind.
TEST(SwapFailure, AtAnyMovePutsTheOldFilesBack)
{
    for (int failing = 1; failing <= 8; ++failing) {
        SCOPED_TRACE("rename " + std::to_string(failing) + " fails");
        TempFolder work;
        TempFolder staging;
        prepare(work.path(), staging.path());
        const auto before = snapshot(work.path());

        int count = 0;
        const RenameFile failOnce = [&](const fs::path& from, const fs::path& to) {
            if (++count == failing)
                throw Error("disco lleno");
            platform::renameFile(from, to);
        };
        EXPECT_THROW(swapTables(work.path(), staging.path(), names, asStaged(staging.path()), failOnce), Error);
        EXPECT_EQ(snapshot(work.path()), before);
    }
}

TEST_F(Swap, FileInUseStopsBeforeAnythingMoves)
{
    const auto before = snapshot(work.path());
    platform::ExclusiveFile held(work.path() / "CURSOST.DBF");
    EXPECT_THROW(swapTables(work.path(), staging.path(), names, asStaged(staging.path())), Error);
    held.close();
    EXPECT_EQ(snapshot(work.path()), before);
}

// What the run built, emptied or changed behind its back before the swap: the swap stops before
// the first old file moves, says which new file and that nothing changed, and leaves no record.
TEST(SwapOfStagedFiles, AStagedFileGoneOrChangedStopsTheSwapBeforeAnythingMoves)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& staging)> meddle;
        const char* said;
    };
    const std::vector<Case> cases {
        {"removed", [](const fs::path& staging) { fs::remove(staging / "PROFT.DBF"); },
         "PROFT.DBF que preparó esta carga ha desaparecido"},
        {"same size, other bytes", [](const fs::path& staging) { writeFile(staging / "PROFT.DBF", "NEW teachers"); },
         "PROFT.DBF que preparó esta carga ha cambiado"},
        {"cut short", [](const fs::path& staging) { writeFile(staging / "PROFT.DBF", "new"); },
         "PROFT.DBF que preparó esta carga ha cambiado"},
        {"every file gone", [](const fs::path& staging) { fs::remove_all(staging); },
         "ASIGNOMT.DBF que preparó esta carga ha desaparecido"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        TempFolder work;
        TempFolder staging;
        prepare(work.path(), staging.path());
        const SwapIn in = asStaged(staging.path());
        const auto before = snapshot(work.path());
        test.meddle(staging.path());
        try {
            swapTables(work.path(), staging.path(), names, in);
            ADD_FAILURE() << "the swap went on";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(test.said), std::string::npos) << message;
            EXPECT_NE(message.find("No se ha cambiado nada"), std::string::npos) << message;
        }
        EXPECT_EQ(snapshot(work.path()), before);
        EXPECT_FALSE(swapPending(work.path()));
    }
}

// A swap stopped once every old file was aside: the next run finishes it when each staged file
// is still the one built, and otherwise puts the old files back. Records that earlier versions
// wrote are finished the same way: with SHA-256 digests, or without any check.
TEST(RecoveredSwap, FinishesOnlyWithTheStagedFilesAsBuilt)
{
    enum class Written { Now, WithDigests, WithoutChecks };
    struct Case {
        const char* what;
        Written written;
        bool stagedChanged;
        const char* expected;
    };
    for (const Case& test :
         {Case {"as built", Written::Now, false, "new subjects"},
          Case {"changed since", Written::Now, true, "old subjects"},
          Case {"earlier version with digests, as built", Written::WithDigests, false, "new subjects"},
          Case {"earlier version with digests, changed since", Written::WithDigests, true, "old subjects"},
          Case {"earliest version", Written::WithoutChecks, false, "new subjects"}}) {
        SCOPED_TRACE(test.what);
        TempFolder work;
        const fs::path aside = work.path() / ".quelvane-aside-k3j2h1g0f9e8";
        const fs::path staging = work.path() / ".quelvane-intake-a1b2c3d4e5f6";
        fs::create_directory(aside);
        fs::create_directory(staging);
        writeFile(aside / "ASIGNOMT.DBF", "old subjects");
        writeFile(staging / "ASIGNOMT.DBF", "new subjects");
        SwapRecord record {.owner = {"intake", "", {}},
                           .startedMs = 1,
                           .aside = aside.filename().string(),
                           .staging = staging.filename().string(),
                           .outgoing = {"ASIGNOMT.DBF"},
                           .incoming = stagedFiles(staging, {"ASIGNOMT.DBF"}),
                           .centre = {}};
        ASSERT_TRUE(record.incoming.at(0).crc32c);
        std::string text = swapRecordText(record);
        const std::string common = "kind=intake\nbackup=\nbackup-folder=\nstarted=1\naside=" + record.aside
            + "\nstaging=" + record.staging + "\nout=ASIGNOMT.DBF\n";
        if (test.written == Written::WithDigests)
            text = hash::sealedText("quelvane-swap 2\n" + common + "in=" + hash::sha256Hex("new subjects")
                                    + " 12 ASIGNOMT.DBF\n");
        if (test.written == Written::WithoutChecks)
            text = hash::sealedText("quelvane-swap 1\n" + common + "in=ASIGNOMT.DBF\n");
        writeFile(work.path() / ".quelvane-swap", text);
        if (test.stagedChanged)
            writeFile(staging / "ASIGNOMT.DBF", "NEW subjects");

        const std::optional<SwapRecovery> recovery = recoverSwap(work.path());
        ASSERT_TRUE(recovery);
        EXPECT_EQ(recovery->completed, !test.stagedChanged);
        EXPECT_EQ(snapshot(work.path()), (std::map<std::string, std::string> {{"ASIGNOMT.DBF", test.expected}}));
    }
}

// A record is read back as written, a restore's digests and an intake's checksums alike; a check
// of the wrong form, or a checksum in a record of the version before checksums, makes it unreadable.
TEST(SwapRecordText, ReadsBackItsChecksAndRefusesMalformedOnes)
{
    SwapRecord record {.owner = {"restore", "20261214-010203-004-abcd", "/store/20261214-010203-004-abcd"},
                       .startedMs = 7,
                       .aside = ".quelvane-aside-k3j2h1g0f9e8",
                       .staging = ".quelvane-restore-a1b2c3d4e5f6",
                       .outgoing = {"ASIGT.DBF"},
                       .incoming = {{"ASIGT.DBF", 12, hash::sha256Hex("new subjects"), std::nullopt},
                                    {"PROFT.DBF", 0, {}, 0x0000abcdU}},
                       .centre = {}};
    const std::optional<SwapRecord> read = readSwapRecord(swapRecordText(record));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->incoming.size(), 2U);
    EXPECT_EQ(read->incoming[0].sha256, record.incoming[0].sha256);
    EXPECT_FALSE(read->incoming[0].crc32c);
    EXPECT_EQ(read->incoming[0].size, 12U);
    EXPECT_TRUE(read->incoming[1].sha256.empty());
    EXPECT_EQ(read->incoming[1].crc32c, std::optional<std::uint32_t>(0x0000abcdU));

    const std::string common = "kind=intake\nbackup=\nbackup-folder=\nstarted=1\naside=.quelvane-aside-k3j2h1g0f9e8"
                               "\nstaging=.quelvane-intake-a1b2c3d4e5f6\nout=ASIGT.DBF\n";
    for (const char* wrong :
         {"quelvane-swap 3\n%sin=crc32c:abcd 12 ASIGT.DBF\n", "quelvane-swap 3\n%sin=crc32c:0000ABCD 12 ASIGT.DBF\n",
          "quelvane-swap 3\n%sin=crc32c:+000abcd 12 ASIGT.DBF\n", "quelvane-swap 3\n%sin=abcd 12 ASIGT.DBF\n",
          "quelvane-swap 3\n%sin=ASIGT.DBF\n", "quelvane-swap 2\n%sin=crc32c:0000abcd 12 ASIGT.DBF\n"}) {
        std::string text = wrong;
        text.replace(text.find("%s"), 2, common);
        SCOPED_TRACE(text);
        EXPECT_FALSE(readSwapRecord(hash::sealedText(text)));
    }
}

// When even putting back fails, nothing is deleted and the message says where the old files are.
TEST_F(Swap, FailedRollbackKeepsTheOldFilesAndSaysWhere)
{
    int count = 0;
    const RenameFile failFromThird = [&](const fs::path& from, const fs::path& to) {
        if (++count >= 3)
            throw Error("disco lleno");
        platform::renameFile(from, to);
    };
    try {
        swapTables(work.path(), staging.path(), names, asStaged(staging.path()), failFromThird);
        FAIL() << "the swap should have failed";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("disco lleno"), std::string::npos) << message;
        const auto at = message.find(".quelvane-aside-");
        ASSERT_NE(at, std::string::npos) << message;
        std::string folder = message.substr(message.rfind(' ', at) + 1);
        folder.pop_back(); // the full stop
        const fs::path aside(folder);
        EXPECT_EQ(platform::readFile(aside / "ASIGNOMT.DBF"), "old subjects");
        EXPECT_EQ(platform::readFile(aside / "ASIGNOMT.MDX"), "old subjects index");
    }
}

} // namespace
} // namespace quelvane::workfolder

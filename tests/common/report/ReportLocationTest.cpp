/*
 * Checks where the result report is written when the host may be redirected to the virtual store.
 * decideReportFile is a pure rule from ReportFacts to a ReportDecision, tested over every branch.
 * virtualStoreCopy maps a real absolute path to its place under a store folder. The ReportOnDisk
 * fixture runs the whole way: locateResultReport chooses the file for a given redirection answer
 * and a test-owned store, and writeResultReport edits it. Each case then checks which file was
 * edited and that the other stays byte for byte.
 */
#include "common/report/ReportLocation.h"

#include "TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace quelvane::report {
namespace {

namespace fs = std::filesystem;
using platform::Redirection;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// Every branch of the rule, with the host's answer and the permissions given.
TEST(ReportLocation, DecisionFollowsTheHostsRedirection)
{
    struct Case {
        const char* description;
        ReportFacts facts;
        ReportDecision expected;
    };
    // The second field is true only where a real file exists for the new copy to start from, as
    // the seeded cases show.
    const ReportDecision real {ReportTarget::RealFile, false};
    const ReportDecision copy {ReportTarget::VirtualStoreCopy, false};
    const ReportDecision seeded {ReportTarget::VirtualStoreCopy, true};
    // redirection, copy exists, real exists, real writable, folder writable
    const Case cases[] = {
        {"not redirected: the real file, even beside a copy", {Redirection::Off, true, true, false, false}, real},
        {"nothing could be asked: the real file", {Redirection::Unknown, true, false, false, false}, real},
        {"redirected with a copy: the copy", {Redirection::On, true, true, true, true}, copy},
        {"redirected, real file writable: the real file", {Redirection::On, false, true, true, true}, real},
        {"redirected, no file, folder writable: a new real file", {Redirection::On, false, false, false, true}, real},
        {"redirected, real file read-only: a copy made from it", {Redirection::On, false, true, false, true}, seeded},
        {"redirected, real file in a closed folder: a copy made from it",
         {Redirection::On, false, true, true, false},
         seeded},
        {"redirected, no file, closed folder: an empty copy", {Redirection::On, false, false, false, false}, copy},
    };
    // Each case's description is printed when it fails, since the facts alone do not say which
    // branch went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(decideReportFile(c.facts), c.expected) << c.description;
}

TEST(ReportLocation, VirtualStoreCopyDropsTheDrive)
{
    const fs::path store = fs::path("store");
    // A relative path has no root to map under the store, so there is no copy.
    EXPECT_EQ(platform::virtualStoreCopy(store, fs::path("relative") / "Vortimo.ini"), std::nullopt);
#ifdef _WIN32
    // The drive letter and its colon are dropped, and the rest of the path is kept under the
    // store.
    EXPECT_EQ(platform::virtualStoreCopy(store, L"C:\\Program Files (x86)\\Vortimo\\Vortimo.ini"),
              store / L"Program Files (x86)\\Vortimo\\Vortimo.ini");
    EXPECT_EQ(platform::virtualStoreCopy(store, L"\\\\?\\D:\\Vortimo\\Vortimo.ini"), store / L"Vortimo\\Vortimo.ini");
    // A network share has no drive letter, and virtualStoreCopy gives it no copy.
    EXPECT_EQ(platform::virtualStoreCopy(store, L"\\\\servidor\\vortimo\\Vortimo.ini"), std::nullopt);
#else
    // On POSIX only the leading slash is dropped.
    EXPECT_EQ(platform::virtualStoreCopy(store, "/opt/Vortimo/Vortimo.ini"), store / "opt/Vortimo/Vortimo.ini");
#endif
}

// The whole way on the disk: the host's answer given, the store a folder of the test.
class ReportOnDisk : public testing::Test {
protected:
    fs::path program() const { return root.path() / "Vortimo"; }
    fs::path real() const { return program() / "Vortimo.ini"; }
    fs::path store() const { return root.path() / "VirtualStore"; }
    // Dereferenced without a check, so it relies on real() being a path that virtualStoreCopy
    // maps.
    fs::path copy() const { return *platform::virtualStoreCopy(store(), real()); }

    // Only the program folder is made; the store is left absent so a test can check that nothing
    // created it.
    void SetUp() override { fs::create_directories(program()); }

    ReportFile write(Redirection redirection)
    {
        // The redirection answer is given rather than asked of a host, so each test chooses the
        // branch it exercises.
        const ReportFile place = locateResultReport(program(), redirection, store());
        writeResultReport(place, HostResult::Done);
        return place;
    }

    TempFolder root;
};

TEST_F(ReportOnDisk, WithoutRedirectionTheRealFileIsEdited)
{
    // A copy is placed in the store first, which the real-file branch must ignore.
    fs::create_directories(copy().parent_path());
    writeFile(copy(), "[Transformadores]\r\nTransformado=0\r\n");
    for (const Redirection redirection : {Redirection::Off, Redirection::Unknown}) {
        // The real file is removed on each round, so each redirection answer must create it from
        // nothing with the report section.
        fs::remove(real());
        EXPECT_EQ(write(redirection).file, real());
        EXPECT_EQ(readFile(real()), "[Transformadores]\r\nTransformado=1\r\n");
    }
    // The copy still holds 0, so neither answer touched it.
    EXPECT_EQ(readFile(copy()), "[Transformadores]\r\nTransformado=0\r\n");
}

TEST_F(ReportOnDisk, RedirectedTheExistingCopyIsEdited)
{
    writeFile(real(), "[Transformadores]\r\nTransformado=0\r\n");
    fs::create_directories(copy().parent_path());
    // The copy holds a value of -1 and another section; after the edit only that value becomes 1
    // and the real file keeps its 0.
    writeFile(copy(), "[Vortimo]\r\nA=1\r\n[Transformadores]\r\nTransformado=-1\r\n");

    EXPECT_EQ(write(Redirection::On).file, copy());

    EXPECT_EQ(readFile(copy()), "[Vortimo]\r\nA=1\r\n[Transformadores]\r\nTransformado=1\r\n");
    EXPECT_EQ(readFile(real()), "[Transformadores]\r\nTransformado=0\r\n");
}

TEST_F(ReportOnDisk, RedirectedAWritableRealFileIsEdited)
{
    writeFile(real(), "[Vortimo]\r\nA=1\r\n");

    EXPECT_EQ(write(Redirection::On).file, real());

    EXPECT_EQ(readFile(real()), "[Vortimo]\r\nA=1\r\n[Transformadores]\r\nTransformado=1\r\n");
    // Editing a writable real file must not create the store folder at all.
    EXPECT_FALSE(fs::exists(store()));
}

// As Windows does at the host's first write that the real file refuses: the copy starts as the
// real file, whose bytes stay.
TEST_F(ReportOnDisk, RedirectedAReadOnlyRealFileIsCopiedIntoTheStore)
{
    // The byte \xD1 must reach the copy unchanged, so the copy is made from the real file's bytes,
    // not from their text.
    writeFile(real(), "[Vortimo]\r\nA=\xD1\r\n");
    fs::permissions(real(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    const ReportFile place = write(Redirection::On);

    EXPECT_EQ(place.file, copy());
    EXPECT_EQ(readFile(copy()), "[Vortimo]\r\nA=\xD1\r\n[Transformadores]\r\nTransformado=1\r\n");
    EXPECT_EQ(readFile(real()), "[Vortimo]\r\nA=\xD1\r\n");
    fs::permissions(real(), fs::perms::owner_write, fs::perm_options::add);
}

} // namespace
} // namespace quelvane::report

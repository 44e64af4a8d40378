/*
 * Checks that writeResultReport, given a folder, edits only the report line of its Vortimo.ini.
 * The parameterised cases read a fixture file before the report and compare the result with an
 * expected fixture byte for byte, over encodings, line endings, letter case and comments. Each
 * case also checks that nothing but Vortimo.ini is left in the folder. The refusal tests cover a
 * folder missing, text the editor cannot edit safely, a folder in the file's place, a read-only
 * file and a folder the user may not write in. Each expects an Error naming the path, with the
 * file left as it was.
 */
#include "common/report/ResultReport.h"

#include "TestFiles.h"
#include "common/Error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace quelvane::report {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// Fixtures are read from report/ini under the folder that QUELVANE_TEST_DATA names.
const fs::path fixtures = fs::path(QUELVANE_TEST_DATA) / "report" / "ini";

// <name>.ini is the host's file before (absent: no file yet), <name>.expected.ini the exact bytes
// after the report.
struct ReportCase {
    const char* description;
    const char* name;
    HostResult result;
};

// Lets gtest show a failing case by its fixture name instead of the raw bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.name;
}

class ResultReport : public testing::TestWithParam<ReportCase> { };

TEST_P(ResultReport, EditsOnlyTheReportLine)
{
    const ReportCase& c = GetParam();
    TempFolder folder;
    const fs::path report = folder.path() / "Vortimo.ini";
    // A case with no .ini fixture, such as "no-file", starts with no report file at all.
    if (fs::exists(fixtures / (std::string(c.name) + ".ini")))
        writeFile(report, readFile(fixtures / (std::string(c.name) + ".ini")));

    // The folder is passed, not the file; the report is expected as Vortimo.ini inside it.
    writeResultReport(folder.path(), c.result);

    EXPECT_EQ(readFile(report), readFile(fixtures / (std::string(c.name) + ".expected.ini"))) << c.description;
    // Written aside and renamed: nothing else is left in the folder.
    std::vector<std::string> files;
    // Listing the folder catches an aside file that was left behind when the rename did not
    // happen.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string> {"Vortimo.ini"}) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultReport,
    testing::Values(
        ReportCase {"no file yet: created with CR LF", "no-file", HostResult::Done},
        ReportCase {"other sections: section added at the end", "other-sections", HostResult::Done},
        ReportCase {"comments, blank lines and code page kept", "comments-and-blank-lines", HostResult::Done},
        ReportCase {"LF file gets an LF line", "lf-line-endings", HostResult::Done},
        ReportCase {"key in other letter case keeps its spelling", "key-in-other-letter-case",
                    HostResult::InputMissing},
        ReportCase {"section at the end without final newline", "section-at-end-without-newline", HostResult::Done},
        ReportCase {"value already present: file unchanged", "value-already-present", HostResult::Done},
        ReportCase {"a commented-out key is not the key", "key-commented-out", HostResult::NothingDone},
        ReportCase {"same key in another section untouched", "key-in-another-section", HostResult::Done},
        ReportCase {"byte order mark before the section", "utf8-bom", HostResult::Done},
        ReportCase {"UTF-16 LE edited in UTF-16, other letters kept", "utf16-le-bom", HostResult::Done},
        ReportCase {"UTF-16 BE: section added in UTF-16 BE", "utf16-be-bom", HostResult::Done},
        ReportCase {"CR-only line ends: one section, key added with CR", "cr-line-endings", HostResult::Done}),
    [](const testing::TestParamInfo<ReportCase>& info) {
        // gtest accepts only letters, digits and underscores in a test's name, so "no-file"
        // becomes "no_file".
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

TEST(ResultReportFolder, UnwritableIsAnError)
{
    TempFolder folder;
    // A folder that does not exist must throw Error, not create the folder.
    EXPECT_THROW(writeResultReport(folder.path() / "no-such-folder", HostResult::Done), Error);
}

// The message of the Error that `write` throws; fails the test when nothing is thrown.
template <class Write> std::string refusal(Write write)
{
    // Returns the thrown message; with no throw it returns an empty string, so the callers' find
    // checks fail as well.
    try {
        write();
    } catch (const Error& error) {
        return error.what();
    }
    ADD_FAILURE() << "no refusal";
    return {};
}

// A file the editor could only damage is refused with its name, and stays byte for byte.
TEST(ResultReportRefusal, TextItCannotEditIsLeftAsItWas)
{
    struct Case {
        const char* description;
        std::string bytes;
    };
    // Each set of bytes is text the editor could only damage; for instance "UTF-16 cut in half a
    // unit" has a byte order mark and three bytes, one short of two whole units.
    const Case cases[] = {
        {"UTF-16 without its byte order mark", std::string("[\0T\0]\0\r\0\n\0", 10)},
        {"UTF-32 LE", std::string("\xFF\xFE\0\0[\0\0\0", 8)},
        {"UTF-32 BE", std::string("\0\0\xFE\xFF\0\0\0[", 8)},
        {"UTF-16 cut in half a unit", std::string("\xFF\xFE[\0T", 5)},
        {"UTF-16 with a NUL character", std::string("\xFF\xFE[\0\0\0]\0", 8)},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const fs::path report = folder.path() / "Vortimo.ini";
        writeFile(report, c.bytes);
        const std::string message = refusal([&] { writeResultReport(folder.path(), HostResult::Done); });
        EXPECT_NE(message.find(report.string()), std::string::npos) << c.description << ": " << message;
        // The message must name the editor with which the user can fix the file.
        EXPECT_NE(message.find("Bloc de notas"), std::string::npos) << c.description << ": " << message;
        EXPECT_EQ(readFile(report), c.bytes) << c.description;
        EXPECT_EQ(testsupport::namesIn(folder.path()), std::vector<std::string> {"Vortimo.ini"}) << c.description;
    }
}

TEST(ResultReportRefusal, AFolderInPlaceOfTheFileIsNamed)
{
    TempFolder folder;
    // A folder that holds something cannot be replaced by a rename, and it must still be there
    // after the refusal.
    fs::create_directories(folder.path() / "Vortimo.ini" / "dentro");
    const std::string message = refusal([&] { writeResultReport(folder.path(), HostResult::Done); });
    EXPECT_NE(message.find("hay una carpeta"), std::string::npos) << message;
    EXPECT_NE(message.find((folder.path() / "Vortimo.ini").string()), std::string::npos) << message;
    EXPECT_TRUE(fs::is_directory(folder.path() / "Vortimo.ini" / "dentro"));
}

// Read-only is honoured on every system and for every user, the superuser included; a file that
// already holds the result needs no write and is no failure.
TEST(ResultReportRefusal, AReadOnlyFileIsNeverWritten)
{
    TempFolder folder;
    const fs::path report = folder.path() / "Vortimo.ini";
    const std::string before = "[Transformadores]\r\nTransformado=1\r\n";
    writeFile(report, before);
    fs::permissions(report, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    // Stored as 1, InputMissing needs a write, and the read-only file refuses it with its name.
    const std::string message = refusal([&] { writeResultReport(folder.path(), HostResult::InputMissing); });
    EXPECT_NE(message.find(report.string()), std::string::npos) << message;
    EXPECT_NE(message.find("solo lectura"), std::string::npos) << message;
    EXPECT_EQ(readFile(report), before);
    EXPECT_EQ(testsupport::namesIn(folder.path()), std::vector<std::string> {"Vortimo.ini"});

    // Done asks for the value the file already holds, so no write is needed and nothing is thrown.
    EXPECT_NO_THROW(writeResultReport(folder.path(), HostResult::Done));
    EXPECT_EQ(readFile(report), before);
    fs::permissions(report, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
// The superuser writes anywhere, so only another user meets the folder's refusal.
TEST(ResultReportRefusal, AFolderTheUserMayNotWriteInIsNamed)
{
    // The superuser would pass the folder's refusal, so the test is skipped for it.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write in any folder";
    TempFolder folder;
    writeFile(folder.path() / "Vortimo.ini", "[Transformadores]\r\nTransformado=0\r\n");
    // Read and execute only: the folder can be entered and listed, but no file can be created in
    // it.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string message = refusal([&] { writeResultReport(folder.path(), HostResult::Done); });
    // Permissions are given back straight after the call and before any check, so the folder is
    // writable again whatever the checks find.
    fs::permissions(folder.path(), fs::perms::owner_all);
    // The message must name the folder as well as the refusal.
    EXPECT_NE(message.find("no tiene permiso para escribir en la carpeta " + folder.path().string()), std::string::npos)
        << message;
    EXPECT_EQ(readFile(folder.path() / "Vortimo.ini"), "[Transformadores]\r\nTransformado=0\r\n");
}
#endif

} // namespace
} // namespace quelvane::report

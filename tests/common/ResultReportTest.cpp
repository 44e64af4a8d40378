/*
 * Checks that writing a host result into a folder's Vortimo.ini changes only the report line, byte
 * for byte, and that a folder that does not exist makes writeResultReport throw Error. Each case
 * names a fixture pair under report/ini. The test copies the before-file when it exists, writes
 * the result and compares the file with the expected bytes. It then lists the folder to confirm
 * that Vortimo.ini is the only entry left.
 */
#include "common/report/ResultReport.h"

#include "TestFiles.h"
#include "common/Error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace quelvane::report {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// QUELVANE_TEST_DATA is fixed at build time; each case's name selects its two files under this
// folder.
const fs::path fixtures = fs::path(QUELVANE_TEST_DATA) / "report" / "ini";

// <name>.ini is the host's file before (absent: no file yet), <name>.expected.ini the exact bytes
// after the report.
struct ReportCase {
    const char* description;
    const char* name;
    // Passed as is to writeResultReport; the expected file holds the line this value produces.
    HostResult result;
};

// Lets gtest name a failing case by its fixture name instead of dumping the struct's bytes.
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
    // With no before-file the folder stays empty, so the no-file case exercises creating the
    // report from nothing.
    if (fs::exists(fixtures / (std::string(c.name) + ".ini")))
        writeFile(report, readFile(fixtures / (std::string(c.name) + ".ini")));

    writeResultReport(folder.path(), c.result);

    EXPECT_EQ(readFile(report), readFile(fixtures / (std::string(c.name) + ".expected.ini"))) << c.description;
    // Written aside and renamed: nothing else is left in the folder.
    std::vector<std::string> files;
    // Any leftover entry besides the report, such as a file written aside and never renamed, would
    // show up in this list.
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
        ReportCase {"byte order mark before the section", "utf8-bom", HostResult::Done}),
    [](const testing::TestParamInfo<ReportCase>& info) {
        // gtest test names accept only letters, digits and underscores, so no-file becomes
        // no_file.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

TEST(ResultReportFolder, UnwritableIsAnError)
{
    TempFolder folder;
    // The folder is never created, so the report has nowhere to go and the call must end in Error.
    EXPECT_THROW(writeResultReport(folder.path() / "no-such-folder", HostResult::Done), Error);
}

} // namespace
} // namespace quelvane::report

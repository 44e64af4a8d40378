/*
 * Checks that reading a working folder's intake record accepts both the current format and the
 * earlier key list without a format entry, and reports a record that names an unknown format as
 * damaged with no record. A record is first put in the store in the current format, then its one
 * file is overwritten with each other form and read back.
 */
#include "workfolder/IntakeRecord.h"

#include "TestFiles.h"
#include "common/text/CheckedText.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quelvane::workfolder {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Records written before paths were escaped hold them as they are, and stay trusted; a record of
// a format this program does not know is not.
TEST(IntakeRecordFile, RecordsOfTheEarlierFormatStillReadAnUnknownFormatDoesNot)
{
    TempFolder store;
    TempFolder work;
    // The document name holds "%0A" and a space, so the earlier form, which stores the path as it
    // is, must come back with "%0A" kept literally.
    const IntakeRecord record {.workingFolder = work.path(),
                               .centreDocument = work.path() / "cien%0A por cien.xml",
                               .centreDocumentSha256 = std::string(64, 'a'),
                               .codigo = "38001234",
                               .loadedMs = 1'726'000'000'000};
    putIntakeRecordText(store.path(), work.path(), intakeRecordText(record));
    // The store holds one record file under intake-records; later steps overwrite that same file
    // in place.
    const fs::path file = fs::directory_iterator(store.path() / "intake-records")->path();
    IntakeRecordReading reading = readIntakeRecord(store.path(), work.path());
    ASSERT_TRUE(reading.record);
    EXPECT_EQ(reading.record->centreDocument, record.centreDocument);

    // The earlier form: no format key, an absolute workdir and the load time as text.
    const std::vector<std::pair<std::string, std::string>> earlier {
        {"workdir", fs::absolute(work.path()).string()},
        {"centreDocument", record.centreDocument.string()},
        {"centreDocumentSha256", record.centreDocumentSha256},
        {"codigo", record.codigo},
        {"time", "2024-09-10T20:26:40.000Z"}};
    writeFile(file, text::checkedText(earlier));
    reading = readIntakeRecord(store.path(), work.path());
    ASSERT_TRUE(reading.record);
    EXPECT_FALSE(reading.damaged);
    EXPECT_EQ(reading.record->centreDocument, record.centreDocument);
    EXPECT_EQ(reading.record->codigo, "38001234");

    std::vector<std::pair<std::string, std::string>> unknown = earlier;
    // A format entry of "3" at the front must make the record damaged and unread rather than be
    // ignored.
    unknown.insert(unknown.begin(), {"format", "3"});
    writeFile(file, text::checkedText(unknown));
    reading = readIntakeRecord(store.path(), work.path());
    EXPECT_TRUE(reading.damaged);
    EXPECT_FALSE(reading.record);
}

} // namespace
} // namespace quelvane::workfolder

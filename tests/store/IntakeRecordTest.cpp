#include "store/IntakeRecord.h"

#include "TestFiles.h"
#include "common/hash/SealedText.h"
#include "common/hash/Sha256.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quelvane::store {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// A record as the program wrote them before the store had one sealed format: the same lines,
// closed by "check=" and their digest.
std::string earlierRecord(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string body;
    for (const auto& [key, value] : entries)
        body += key + "=" + value + "\n";
    return body + "check=" + hash::sha256Hex(body) + "\n";
}

// Records written before paths were escaped hold them as they are, and stay trusted; a record of
// a format this program does not know is not.
TEST(IntakeRecordFile, RecordsOfTheEarlierFormatStillReadAnUnknownFormatDoesNot)
{
    TempFolder store;
    TempFolder work;
    const IntakeRecord record {.workingFolder = work.path(),
                               .centreDocument = work.path() / "cien%0A por cien.xml",
                               .centreDocumentSha256 = std::string(64, 'a'),
                               .codigo = "38001234",
                               .loadedMs = 1'726'000'000'000};
    putIntakeRecordText(store.path(), work.path(), intakeRecordText(record));
    const fs::path file = fs::directory_iterator(store.path() / "intake-records")->path();
    IntakeRecordReading reading = readIntakeRecord(store.path(), work.path());
    ASSERT_TRUE(reading.record);
    EXPECT_EQ(reading.record->centreDocument, record.centreDocument);
    // Written now, the record is sealed as every record of the store is.
    EXPECT_TRUE(hash::unsealedText(readFile(file)));

    const std::vector<std::pair<std::string, std::string>> earlier {
        {"workdir", fs::absolute(work.path()).string()},
        {"centreDocument", record.centreDocument.string()},
        {"centreDocumentSha256", record.centreDocumentSha256},
        {"codigo", record.codigo},
        {"time", "2024-09-10T20:26:40.000Z"}};
    writeFile(file, earlierRecord(earlier));
    reading = readIntakeRecord(store.path(), work.path());
    ASSERT_TRUE(reading.record);
    EXPECT_FALSE(reading.damaged);
    EXPECT_EQ(reading.record->centreDocument, record.centreDocument);
    EXPECT_EQ(reading.record->codigo, "38001234");

    std::vector<std::pair<std::string, std::string>> unknown = earlier;
    unknown.insert(unknown.begin(), {"format", "3"});
    writeFile(file, earlierRecord(unknown));
    reading = readIntakeRecord(store.path(), work.path());
    EXPECT_TRUE(reading.damaged);
    EXPECT_FALSE(reading.record);
}

} // namespace
} // namespace quelvane::store

namespace quelvane::store {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// A record that the previous version wrote (escaped paths, "check=" last) reads as it did, and
// any change to it is caught as in the sealed form.
TEST(IntakeRecordFile, ARecordClosedByCheckAsBeforeStillReadsAndAChangeIsCaught)
{
    TempFolder store;
    TempFolder work;
    const std::string workdir = fs::absolute(work.path()).string();
    const std::string body = "format=2\nworkdir=" + workdir
        + "\ncentreDocument=/centros/cien%25 por%0Acien.xml\ncentreDocumentSha256=" + std::string(64, 'b')
        + "\ncodigo=38001234\ntime=2024-09-10T20:26:40.000Z\n";
    const std::string earlier = body + "check=" + hash::sha256Hex(body) + "\n";
    putIntakeRecordText(store.path(), work.path(), earlier);

    IntakeRecordReading reading = readIntakeRecord(store.path(), work.path());
    ASSERT_TRUE(reading.record);
    EXPECT_FALSE(reading.damaged);
    EXPECT_EQ(reading.record->centreDocument, fs::path("/centros/cien% por\ncien.xml"));
    EXPECT_EQ(reading.record->codigo, "38001234");
    EXPECT_EQ(reading.record->loadedMs, 1'726'000'000'000);

    std::string changed = earlier;
    changed[changed.find("38001234")] = '4';
    putIntakeRecordText(store.path(), work.path(), changed);
    reading = readIntakeRecord(store.path(), work.path());
    EXPECT_TRUE(reading.damaged);
    EXPECT_FALSE(reading.record);
}

} // namespace
} // namespace quelvane::store

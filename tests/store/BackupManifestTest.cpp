/*
 * Checks the backup manifest format. manifestText writes a Backup as text; readManifest turns text
 * back into a Backup, or gives nothing when the text is refused. The tests cover a round trip, a
 * refusal for every single flipped bit, a table of whole but unacceptable manifests, and
 * idTime/idTimeMs, which convert between millisecond times and the time part of backup ids. The
 * sample puts a percent sign and quotes in the working folder and a line break in the centre
 * document path, so the round trip also goes through escaping.
 */
#include "store/BackupManifest.h"

#include "common/hash/SealedText.h"
#include "store/StoreFolders.h"

#include <gtest/gtest.h>
#include <string>

namespace quelvane::store {
namespace {

namespace fs = std::filesystem;

// 64 hex characters, the length of a SHA-256 hex digest. Any digest field can be filled with a
// well-formed value, so only the part under test can make a manifest bad.
const std::string digest(64, 'a');

Backup sample()
{
    // Gives the file list a zero-size entry and file names in both cases; reading back must keep
    // their order.
    Backup backup;
    backup.createdMs = 1714558923123;
    backup.workingFolder = "/datos/VTEMP con 100% \"espacio\"";
    backup.centreDocument = "/documentos/centro\nraro.xml";
    backup.centreDocumentSha256 = digest;
    backup.files = {{"ASIGNOMT.DBF", digest, 1234}, {"cursost.mdx", std::string(64, '0'), 0}};
    return backup;
}

TEST(BackupManifest, ReadsBackWhatItWrites)
{
    const Backup written = sample();
    const std::string text = manifestText(written);
    // The millisecond part (.123) must survive in the time line.
    EXPECT_NE(text.find("time=2024-05-01T10:22:03.123Z\n"), std::string::npos) << text;
    const std::optional<Backup> read = readManifest(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->createdMs, written.createdMs);
    EXPECT_EQ(read->workingFolder, written.workingFolder);
    EXPECT_EQ(read->centreDocument, written.centreDocument);
    EXPECT_EQ(read->centreDocumentSha256, written.centreDocumentSha256);
    ASSERT_EQ(read->files.size(), 2u);
    // Index 1 is the second file written, so the file order survives the round trip.
    EXPECT_EQ(read->files[1].name, "cursost.mdx");
    EXPECT_EQ(read->files[0].size, 1234u);
}

// Every single flipped bit of a manifest is seen: a key read as another ("file=" as "fild=") would
// otherwise drop a table from the backup, and restore would delete it.
TEST(BackupManifest, EveryFlippedBitIsRefused)
{
    const std::string text = manifestText(sample());
    ASSERT_TRUE(readManifest(text));
    // Runs 8 readings for each byte of the text. A flip may land in a key, a value, a line break
    // or the digest line, and every one must be refused.
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = text;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            EXPECT_FALSE(readManifest(flipped)) << "byte " << at << ", bit " << bit;
        }
    }
}

// A manifest that is not whole, has a key that this program does not write, or names a file
// outside the backup's own folder is no manifest to act on, digest or not.
class BrokenManifest : public testing::TestWithParam<std::pair<const char*, std::string>> { };

TEST_P(BrokenManifest, IsRefused)
{
    // Only the second member is read; the first just names the case.
    EXPECT_FALSE(readManifest(GetParam().second)) << GetParam().second;
}

// The manifest's lines without its digest line.
std::string lines()
{
    const std::string text = manifestText(sample());
    // rfind takes the last "sha256=", so the cut falls at the digest line. The result ends with
    // the line break before it.
    return text.substr(0, text.rfind("sha256="));
}

std::string withLine(const std::string& line)
{
    // Reseals after adding the line, so the digest is right and only the added line can cause the
    // refusal.
    return hash::sealedText(lines() + line + "\n");
}

// Cases and their parts: cut_short loses the last 4 characters. other_first_line drops the first
// 18 characters, the header line and its break. unknown_escape is sealed correctly, so only the
// "%41" escape is at fault. lines_after_the_digest adds a file line after a valid seal.
INSTANTIATE_TEST_SUITE_P(
    BackupManifest, BrokenManifest,
    testing::Values(std::pair {"cut_short", manifestText(sample()).substr(0, manifestText(sample()).size() - 4)},
                    std::pair {"no_digest_line", lines()},
                    std::pair {"earlier_format", std::string("quelvane-backup 1\ncreated=1\nworkdir=/x\nend\n")},
                    std::pair {"other_first_line", hash::sealedText("otra cosa\n" + lines().substr(18))},
                    std::pair {"no_time", hash::sealedText("quelvane-backup 2\nworkdir=/x\n")},
                    std::pair {"no_working_folder", hash::sealedText("quelvane-backup 2\ncreated=1\n")},
                    std::pair {"unknown_escape", hash::sealedText("quelvane-backup 2\ncreated=1\nworkdir=/x%41\n")},
                    std::pair {"unknown_key", withLine("fild=" + digest + " 1 ASIGT.DBF")},
                    std::pair {"file_in_a_parent_folder", withLine("file=" + digest + " 1 ../SOLUC.DBF")},
                    std::pair {"file_by_full_path", withLine("file=" + digest + " 1 /etc/passwd")},
                    std::pair {"file_on_a_drive", withLine("file=" + digest + " 1 C:ASIGT.DBF")},
                    std::pair {"file_without_digest", withLine("file=abc 1 ASIGT.DBF")},
                    std::pair {"file_without_size", withLine("file=" + digest + " ASIGT.DBF")},
                    std::pair {"lines_after_the_digest", manifestText(sample()) + "file=" + digest + " 1 ASIGT.DBF\n"}),
    [](const testing::TestParamInfo<std::pair<const char*, std::string>>& info) {
        // The first member becomes the test name suffix, so each one must be a valid test-name
        // identifier.
        return std::string(info.param.first);
    });

TEST(BackupManifest, IdTimesSortByAgeAndReadBack)
{
    // The id time has fixed-width fields, so comparing ids as strings orders them by time; the
    // check at 291 crosses from a 12-digit to a 13-digit millisecond count.
    EXPECT_EQ(idTime(1714558923123), "20240501-102203-123");
    // Only the leading time fields are read, so the "-abcd" suffix that follows in a full id is
    // ignored.
    EXPECT_EQ(idTimeMs("20240501-102203-123-abcd"), 1714558923123);
    EXPECT_LT(idTime(1714558923123), idTime(1714558923124));
    EXPECT_LT(idTime(999999999999), idTime(1000000000000));
    // A month field of 13 is refused; the next two checks refuse a different layout and text with
    // no time at all.
    EXPECT_FALSE(idTimeMs("20241301-102203-123"));
    EXPECT_FALSE(idTimeMs("2024-05-01-102203"));
    EXPECT_FALSE(idTimeMs("mis-cosas"));
}

} // namespace
} // namespace quelvane::store

/*
 * Checks that listTimetableCopies reads two kinds of copy record: a record in the earlier form,
 * built by hand here and closed by "check=", and a sealed record from timetableManifestText.
 * Copies of the given document are listed newest first by id. Once either record is changed,
 * neither copy is listed.
 */
#include "store/TimetableCopies.h"

#include "TestFiles.h"
#include "common/hash/SealedText.h"
#include "common/hash/Sha256.h"
#include "common/platform/PathText.h"
#include "store/StoreFolders.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace quelvane::store {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// A copy kept by the previous version (its record closed by "check=") is listed and read as one
// kept now, with a sealed record; either record changed is no longer trusted.
TEST(TimetableCopies, RecordsClosedByCheckAsBeforeAndSealedOnesAreRead)
{
    const TempFolder timetables;
    const std::string document = platform::pathText(timetables.path() / "centros" / "ResultadoVortimoc.xml");
    // size=5 and the sha256 line describe the 5-byte text "horas". The time line is the one the id
    // of this folder also encodes.
    const std::string earlierBody
        = "time=2024-05-01T10:22:03.123Z\ndocument=" + document + "\nsize=5\nsha256=" + hash::sha256Hex("horas") + "\n";
    const fs::path earlier = timetables.path() / "20240501-102203-123-aaaa";
    fs::create_directory(earlier);
    writeFile(earlier / timetableManifestName, earlierBody + "check=" + hash::sha256Hex(earlierBody) + "\n");

    TimetableCopy now;
    now.id = "20240601-102203-123-bbbb";
    now.folder = timetables.path() / now.id;
    // createdMs is taken from the id itself, so the sealed copy is consistent with its folder
    // name.
    now.createdMs = idTimeMs(now.id).value();
    now.document = platform::pathFromText(document);
    now.size = 6;
    now.sha256 = hash::sha256Hex("clases");
    fs::create_directory(now.folder);
    const std::string sealed = timetableManifestText(now);
    EXPECT_TRUE(hash::unsealedText(sealed));
    writeFile(now.folder / timetableManifestName, sealed);

    const std::vector<TimetableCopy> copies = listTimetableCopies(timetables.path(), now.document);
    ASSERT_EQ(copies.size(), 2u);
    // Newest first: the copy whose id has the later time comes before the earlier record.
    EXPECT_EQ(copies[0].id, now.id);
    EXPECT_EQ(copies[0].size, 6u);
    EXPECT_EQ(copies[0].sha256, now.sha256);
    EXPECT_EQ(copies[1].id, "20240501-102203-123-aaaa");
    EXPECT_EQ(copies[1].document, now.document);
    EXPECT_EQ(copies[1].size, 5u);
    EXPECT_EQ(copies[1].createdMs, 1714558923123);

    for (const fs::path& folder : {earlier, now.folder}) {
        std::string text = readFile(folder / timetableManifestName);
        // Rewrites the digit after the first "size=", which changes the record without resealing
        // it, so the digest no longer matches.
        text[text.find("size=") + 5] = '7';
        writeFile(folder / timetableManifestName, text);
    }
    // Listed without a document filter, so a result of empty means neither record is trusted at
    // all, not just filtered out.
    EXPECT_TRUE(listTimetableCopies(timetables.path()).empty());
}

} // namespace
} // namespace quelvane::store

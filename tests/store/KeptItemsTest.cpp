/*
 * Tests the store's rules for what it keeps. beyondKept takes entries newest first, an id to spare
 * and a count to keep per origin, and returns the folders to remove. readShelf lists the id-named
 * subfolders of a folder through a reader callback: it orders what the reader returns newest first
 * and sets apart the folders it rejects. abandoned picks the unfinished folders written before a
 * cutoff, leaving the spared id alone, and discardFolders removes them.
 */
#include "store/KeptItems.h"

#include "TestFiles.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "store/StoreFolders.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quelvane::store {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Items newest first, named by their number: origin "a", "b", or none (never pruned).
std::vector<KeptEntry> entries(const std::vector<std::pair<int, std::optional<std::string>>>& items)
{
    // Id and folder are both the number as text, so the folders returned read back as the numbers
    // in the expected lists.
    std::vector<KeptEntry> made;
    for (const auto& [number, origin] : items)
        made.push_back({std::to_string(number), fs::path(std::to_string(number)), origin});
    return made;
}

// Turns the returned folders into strings so they can be compared with a case's expected list.
std::vector<std::string> names(const std::vector<fs::path>& folders)
{
    std::vector<std::string> out;
    for (const fs::path& folder : folders)
        out.push_back(folder.string());
    return out;
}

// One pruning case. newestFirst is the input order, spared is an id to keep whatever its age, and
// none of the cases' entries has the id "". kept is the count per origin, and removed is the
// expected result in the order the entries are given.
struct Pruning {
    const char* name;
    std::vector<std::pair<int, std::optional<std::string>>> newestFirst;
    std::string spared;
    std::size_t kept;
    std::vector<std::string> removed;
};

class BeyondKept : public testing::TestWithParam<Pruning> { };

TEST_P(BeyondKept, RemovesOnlyTheOldestOfEachOrigin)
{
    const Pruning& c = GetParam();
    // Expects oldest-beyond-count entries to be returned in input order, newest of them first.
    EXPECT_EQ(names(beyondKept(entries(c.newestFirst), c.spared, c.kept)), c.removed);
}

// EachOriginCountedApart: origin a holds 6, 4 and 2, origin b holds 5, 3 and 1; keeping 2 of each
// removes 2 and 1. WithoutOrigin: only 3 and 1 count, so keeping 1 removes 1.
// SparedBeyondKeptStays: 4 and 3 are kept, 2 goes, and 1 stays as the spared id. TenByDefault: 12
// entries lose the two oldest, which bears out keptPerOrigin as 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeyondKept,
    testing::Values(
        Pruning {"FewerThanKept", {{3, "a"}, {2, "a"}, {1, "a"}}, "", 3, {}},
        Pruning {"OldestBeyondKept", {{4, "a"}, {3, "a"}, {2, "a"}, {1, "a"}}, "", 2, {"2", "1"}},
        Pruning {
            "EachOriginCountedApart", {{6, "a"}, {5, "b"}, {4, "a"}, {3, "b"}, {2, "a"}, {1, "b"}}, "", 2, {"2", "1"}},
        Pruning {"WithoutOriginNeverRemovedNorCounted",
                 {{4, std::nullopt}, {3, "a"}, {2, std::nullopt}, {1, "a"}},
                 "",
                 1,
                 {"1"}},
        Pruning {"SparedKeptAndCounted", {{4, "a"}, {3, "a"}, {2, "a"}, {1, "a"}}, "3", 1, {"2", "1"}},
        Pruning {"SparedBeyondKeptStays", {{4, "a"}, {3, "a"}, {2, "a"}, {1, "a"}}, "1", 2, {"2"}},
        Pruning {"TenByDefault",
                 {{12, "a"},
                  {11, "a"},
                  {10, "a"},
                  {9, "a"},
                  {8, "a"},
                  {7, "a"},
                  {6, "a"},
                  {5, "a"},
                  {4, "a"},
                  {3, "a"},
                  {2, "a"},
                  {1, "a"}},
                 "",
                 keptPerOrigin,
                 {"2", "1"}}),
    [](const testing::TestParamInfo<Pruning>& info) { return std::string(info.param.name); });

// The smallest item the reader can return; only its id is compared.
struct Item {
    std::string id;
};

// The shelf lists what its reader makes out newest first, whatever order the folders come in,
// and keeps apart the folders that gave nothing (unfinished ones), leaving every other name alone.
TEST(Shelf, ListsNewestFirstAndKeepsUnreadFoldersApart)
{
    const TempFolder shelf;
    // Ids are created out of time order, so the listing order must come from readShelf.
    const std::vector<std::string> ids = {"20240501-102203-123-bbbb", "20240601-000000-000-aaaa",
                                          "20240401-235959-999-cccc", "20240515-120000-000-dddd"};
    for (const std::string& id : ids)
        fs::create_directory(shelf.path() / id);
    // The bbbb folder gets no record, so the reader turns it down and it must appear only in
    // unread.
    writeFile(shelf.path() / "20240515-120000-000-dddd" / "record", "");
    writeFile(shelf.path() / "20240401-235959-999-cccc" / "record", "");
    writeFile(shelf.path() / "20240601-000000-000-aaaa" / "record", "");
    // A folder with no id-like name and a plain file with an id-like name: neither may appear in
    // items or unread.
    fs::create_directory(shelf.path() / "not-an-id");
    writeFile(shelf.path() / "20240701-000000-000-file", "");

    const Shelf<Item> read = readShelf<Item>(shelf.path(), [](const fs::path& folder) -> std::optional<Item> {
        if (!fs::exists(folder / "record"))
            return std::nullopt;
        return Item {platform::pathText(folder.filename())};
    });
    std::vector<std::string> listed;
    for (const Item& item : read.items)
        listed.push_back(item.id);
    EXPECT_EQ(listed,
              (std::vector<std::string> {"20240601-000000-000-aaaa", "20240515-120000-000-dddd",
                                         "20240401-235959-999-cccc"}));
    // Exactly one unread entry, which shows that the two odd names were left out of unread as
    // well.
    ASSERT_EQ(read.unread.size(), 1u);
    EXPECT_EQ(read.unread[0].filename(), "20240501-102203-123-bbbb");
}

// Unfinished folders go once left longer than a run takes; the one a run still writes stays.
TEST(Shelf, AbandonedAreTheUnfinishedLeftTooLong)
{
    const TempFolder shelf;
    const fs::path old = shelf.path() / "20240501-102203-123-aaaa";
    const fs::path spared = shelf.path() / "20240501-102203-124-bbbb";
    const fs::path young = shelf.path() / "20240501-102203-125-cccc";
    for (const fs::path& folder : {old, spared, young})
        fs::create_directory(folder);
    // old and spared are set 2 hours back while young keeps its fresh time; the cutoff is 1 hour
    // back.
    const auto now = fs::file_time_type::clock::now();
    // The platform's own call: the standard library of the Windows build cannot set a folder's time.
    for (const fs::path& folder : {old, spared}) {
        std::error_code error;
        platform::setWriteTime(folder, now - std::chrono::hours(2), error);
        ASSERT_FALSE(error) << error.message();
    }
    // spared is as old as old but matches the spared id, and young is newer than the cutoff, so
    // only old qualifies.
    EXPECT_EQ(abandoned({old, spared, young}, "20240501-102203-124-bbbb", now - std::chrono::hours(1)),
              std::vector<fs::path> {old});
    // After the discard, spared must still exist; discardFolders touches only the folders it is
    // given.
    discardFolders({old});
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(spared));
}

} // namespace
} // namespace quelvane::store

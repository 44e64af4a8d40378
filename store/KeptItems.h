#pragma once

#include "store/StoreFolders.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the store keeps, one folder per item named by its id (StoreFolders.h), each closed by a
// record written last: the backups of the tables and the timetable documents that deliveries
// replaced. They are listed newest first and pruned to the newest few of each origin (a working
// folder, a document), so that the store does not grow without end.
namespace quelvane::store {

// How many items of each origin are kept.
inline constexpr std::size_t keptPerOrigin = 10;

// What pruning needs to know of an item.
struct KeptEntry {
    std::string id;
    std::filesystem::path folder;
    // What it was kept from, as one key; nothing for an item never to be pruned: a damaged one,
    // or one of an origin that cannot be found (a drive unplugged, a share offline).
    std::optional<std::string> origin;
};

template <class Item> struct Shelf {
    std::vector<Item> items; // newest first
    // The id folders that gave no item: unfinished (a run still writing them, or one that
    // stopped), or whose record cannot be read at all.
    std::vector<std::filesystem::path> unread;
};

// Every id folder of `folder`, read once by `read` (a std::optional<Item> of the item's folder);
// items have an `id`, and ids sort by age.
template <class Item, class Read> Shelf<Item> readShelf(const std::filesystem::path& folder, Read&& read)
{
    Shelf<Item> shelf;
    for (const std::filesystem::path& itemFolder : idFolders(folder)) {
        if (std::optional<Item> item = read(itemFolder))
            shelf.items.push_back(std::move(*item));
        else
            shelf.unread.push_back(itemFolder);
    }
    std::sort(shelf.items.begin(), shelf.items.end(), [](const Item& a, const Item& b) { return a.id > b.id; });
    return shelf;
}

// The folders of `newestFirst` beyond the newest `kept` of their origin; never `spared`, which
// counts as one of its origin all the same, and never an item without an origin.
std::vector<std::filesystem::path> beyondKept(const std::vector<KeptEntry>& newestFirst, std::string_view spared,
                                              std::size_t kept = keptPerOrigin);

// The folders of `unread` last written before `before`, left unfinished for longer than a run
// takes; never the one named `spared`.
std::vector<std::filesystem::path> abandoned(const std::vector<std::filesystem::path>& unread, std::string_view spared,
                                             std::filesystem::file_time_type before);

// Removes the folders; failures are ignored: what is kept is a safety net, not a result.
void discardFolders(const std::vector<std::filesystem::path>& folders) noexcept;

} // namespace quelvane::store

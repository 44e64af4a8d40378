#include "store/TimetableCopies.h"

#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "store/KeptItems.h"
#include "store/SealedRecord.h"
#include "store/StoreFolders.h"

#include <system_error>

namespace quelvane::store {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string_view> manifestKeys = {"time", "document", "size", "sha256"};

} // namespace

std::string timetableManifestText(const TimetableCopy& copy)
{
    return sealedRecord({{"time", isoUtcTime(copy.createdMs)},
                         {"document", platform::pathText(copy.document)},
                         {"size", std::to_string(copy.size)},
                         {"sha256", copy.sha256}});
}

std::optional<TimetableCopy> readTimetableCopy(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_regular_file(folder / timetableManifestName, error))
        return std::nullopt;
    std::optional<std::map<std::string, std::string>> entries;
    try {
        entries = readSealedRecord(platform::readFile(folder / timetableManifestName), manifestKeys);
    } catch (const Error&) {
        return std::nullopt;
    }
    if (!entries || entries->size() != manifestKeys.size())
        return std::nullopt;
    TimetableCopy copy;
    copy.id = folder.filename().string();
    copy.folder = folder;
    copy.createdMs = idTimeMs(copy.id).value_or(0);
    const std::string& document = entries->at("document");
    copy.document = fs::path(std::u8string(document.begin(), document.end()));
    copy.sha256 = entries->at("sha256");
    try {
        copy.size = std::stoull(entries->at("size"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return copy;
}

std::vector<TimetableCopy> listTimetableCopies(const fs::path& timetables)
{
    return readShelf<TimetableCopy>(timetables, readTimetableCopy).items;
}

std::vector<TimetableCopy> listTimetableCopies(const fs::path& timetables, const fs::path& document)
{
    const fs::path wanted = platform::absolutePath(document);
    std::vector<TimetableCopy> copies = listTimetableCopies(timetables);
    std::erase_if(copies, [&](const TimetableCopy& copy) { return platform::absolutePath(copy.document) != wanted; });
    return copies;
}

void pruneTimetableCopies(const fs::path& timetables, const fs::path& document, std::string_view spared) noexcept
{
    try {
        // Only this document's copies have an origin: those of the others are left alone.
        std::vector<KeptEntry> entries;
        for (const TimetableCopy& copy : listTimetableCopies(timetables, document))
            entries.push_back({copy.id, copy.folder, std::string()});
        discardFolders(beyondKept(entries, spared, keptTimetableCopies));
    } catch (...) {
        // The copies are a safety net, not a result: one left over is no failure.
    }
}

} // namespace quelvane::store

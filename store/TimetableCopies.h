#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Copies of the timetable documents that delivery replaced, so that a SOLUC the host left wrong,
// or a delivery over a document edited by hand, costs the school nothing it cannot get back.
//
// A copy is a folder of the store's timetables (KeptItems.h), holding the document under its own
// name and a sealed record written last: a folder without a record that verifies is never
// listed or restored.
namespace quelvane::store {

// How many copies of each timetable document are kept.
inline constexpr std::size_t keptTimetableCopies = 10;

inline constexpr std::string_view timetableManifestName = "quelvane-timetable.txt";

struct TimetableCopy {
    std::string id;
    std::filesystem::path folder; // in the store
    std::int64_t createdMs = 0; // milliseconds since 1970-01-01 UTC
    std::filesystem::path document; // where the document was, absolute
    std::string sha256;
    std::uintmax_t size = 0;

    std::filesystem::path file() const { return folder / document.filename(); }
};

// The record of a copy, written last into its folder.
std::string timetableManifestText(const TimetableCopy& copy);

// The copy in `folder`; nothing when its record is missing or does not verify.
std::optional<TimetableCopy> readTimetableCopy(const std::filesystem::path& folder);

// The complete copies in `timetables`, newest first; all of them, or those of one document.
std::vector<TimetableCopy> listTimetableCopies(const std::filesystem::path& timetables);
std::vector<TimetableCopy> listTimetableCopies(const std::filesystem::path& timetables,
                                               const std::filesystem::path& document);

// Keeps the newest keptTimetableCopies of `document` and `spared`; the copies of other documents
// are left alone, also where those documents are gone. Failures are ignored.
void pruneTimetableCopies(const std::filesystem::path& timetables, const std::filesystem::path& document,
                          std::string_view spared) noexcept;

} // namespace quelvane::store

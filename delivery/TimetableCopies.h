#pragma once

#include "store/TimetableCopies.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How delivery and restore-timetable keep the timetable document they replace, and put a kept
// one back (the copies themselves: store/TimetableCopies.h).
namespace quelvane::delivery {

using store::TimetableCopy;

// A copy of the document about to be replaced, made while the new one is being written (a file
// of its own, never a second name of the document's: a reflink where the file system offers one,
// else its bytes copied) and kept only once complete() has flushed it and written its manifest.
// Dropped before that, it is removed, as after a run that failed: the document it copies is
// still in place. A copy that a stopped run left without its manifest is removed by the next
// one made in the store. The caller holds the document's TimetableLock.
class PendingTimetableCopy {
public:
    // Copies `document`, which exists, into a new folder of the store (created if missing).
    // Throws quelvane::Error saying that the document was not replaced; platform::FileInUse when
    // another program holds it so that it can be neither copied nor replaced.
    PendingTimetableCopy(const std::filesystem::path& store, const std::filesystem::path& document);
    ~PendingTimetableCopy();
    PendingTimetableCopy(const PendingTimetableCopy&) = delete;
    PendingTimetableCopy& operator=(const PendingTimetableCopy&) = delete;

    // The copy on disk with its manifest, copied again first if the document changed meanwhile.
    // Throws as the constructor does; the copy is then removed.
    const TimetableCopy& complete();
    // Removes the completed copy again: the replacement that it was made for did not happen.
    void discard() noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Throws quelvane::Error, beginning with `refusal`, when `document` is a symbolic link: what
// replaced or restored it would go where the link points, or break the link.
void refuseLinkedDocument(const std::filesystem::path& document, const std::string& refusal);

struct TimetableRestore {
    TimetableCopy restored;
    // The document that was in its place, kept as a copy of its own; none when there was none
    // or it held the same bytes.
    std::optional<TimetableCopy> previous;
};

// Puts the copy `id` back where its document was, after keeping the document that is there now,
// holding the document's TimetableLock. Throws quelvane::Error, with nothing changed, when the
// copy is missing or damaged, its folder is gone or the document is a symbolic link;
// TimetableBusy when another run holds the document.
TimetableRestore restoreTimetable(const std::filesystem::path& store, const std::string& id);

} // namespace quelvane::delivery

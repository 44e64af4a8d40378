#pragma once

#include "common/platform/ExclusiveFile.h"
#include "common/platform/FileLock.h"

#include <filesystem>

// One run at a time on a timetable document: a delivery writing it and a copy being put back in
// its place each keep the document in place as a copy first, and two at once would each keep the
// same old bytes while one's new document replaced the other's without a copy. The lock is the
// system's own on a hidden file of the store, one per document, so that it goes with a run that
// dies and leaves nothing beside the school's documents.
namespace quelvane::delivery {

// Another run holds the document.
class TimetableBusy : public platform::FileInUse {
public:
    using FileInUse::FileInUse;
};

class TimetableLock {
public:
    // Takes the lock of `document` at once or throws TimetableBusy; never waits. Throws
    // quelvane::Error when the lock file cannot be made in `store`.
    TimetableLock(const std::filesystem::path& store, const std::filesystem::path& document);

private:
    platform::FileLock lock_;
};

} // namespace quelvane::delivery

#pragma once

#include <filesystem>
#include <string>

// Where the program keeps what it keeps for the user, away from the working folder (which the
// host owns) and from the centre documents: the backups of the working tables, the timetable
// documents that deliveries replaced, and what each working folder's tables were loaded from.
namespace quelvane::store {

class Store {
public:
    // The user's store: QUELVANE_BACKUP_DIR, made absolute, else "backups" in the user's
    // application data folder. Never throws: where the environment names no such place, the
    // store is not known and each folder asked of it throws why.
    static Store ofUser();

    // A store at `root`. Implicit: a store is no more than where it is.
    Store(const std::filesystem::path& root);

    // Whether the environment names a place for the store at all.
    bool known() const { return unknown_.empty(); }

    // Each throws quelvane::Error when the store is not known.
    const std::filesystem::path& root() const;
    // The backups of the working tables, one folder each.
    std::filesystem::path backups() const { return root(); }
    // The timetable documents that deliveries replaced, one folder each.
    std::filesystem::path timetables() const { return root() / "timetables"; }
    // One record per working folder of the document its tables were loaded from.
    std::filesystem::path intakeRecords() const { return root() / "intake-records"; }

private:
    Store() = default;

    std::filesystem::path root_;
    std::string unknown_; // why the store is not known; empty when it is
};

} // namespace quelvane::store

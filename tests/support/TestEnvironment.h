#pragma once

#include "TestFiles.h"
#include "common/platform/PathText.h"

#include <filesystem>
#include <optional>
#include <string>

// Environment variables for tests, on every system (Windows has no setenv; its wide environment
// is the one the program reads).
namespace quelvane::testsupport {

std::optional<std::string> variable(const char* name);
// The value in UTF-8.
void setVariable(const char* name, const std::string& value);
void clearVariable(const char* name);

// Sets (or, with nullopt, clears) a variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value)
        : name_(name)
        , old_(variable(name))
    {
        if (value)
            setVariable(name, *value);
        else
            clearVariable(name);
    }
    ScopedVariable(const char* name, const char* value)
        : ScopedVariable(name, value ? std::optional<std::string>(value) : std::nullopt)
    {
    }
    ~ScopedVariable()
    {
        if (old_)
            setVariable(name_.c_str(), *old_);
        else
            clearVariable(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// QUELVANE_BACKUP_DIR at a store of the test's own (not made yet) while the object lives, so that
// the test sees only the backups and timetable copies of its own runs.
class OwnBackupStore {
public:
    OwnBackupStore()
        : store_(folder_.path() / "copias")
        , variable_("QUELVANE_BACKUP_DIR", platform::pathText(store_))
    {
    }
    const std::filesystem::path& path() const { return store_; }

private:
    TempFolder folder_;
    std::filesystem::path store_;
    ScopedVariable variable_;
};

} // namespace quelvane::testsupport

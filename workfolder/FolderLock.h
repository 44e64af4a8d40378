#pragma once

#include "common/Error.h"
#include "common/platform/FileLock.h"

#include <filesystem>
#include <string>
#include <string_view>

// One run at a time on a working folder. Intake and restore replace its tables and hold the
// folder alone; delivery and the dry run only read it and may share it. The lock is the
// system's own lock on a hidden file of the folder, so that a run that dies lets it go with its
// process and never leaves a stale lock behind. The file itself stays: removing it while another
// run may be opening it would let two runs hold two different files.
namespace quelvane::workfolder {

inline constexpr std::string_view folderLockName = ".quelvane-lock";

// Another run holds the folder in a way that excludes the lock asked for.
class FolderBusy : public Error {
public:
    // Who holds it, as far as the lock tells: a run that replaces the tables, or only runs that
    // read them.
    enum class Holder { Writer, Readers };
    FolderBusy(const std::string& message, Holder holder)
        : Error(message)
        , holder_(holder)
    {
    }
    Holder holder() const { return holder_; }

private:
    Holder holder_;
};

// "Otra carga o restauración está en marcha en la carpeta de trabajo «…»; espere a que termine.",
// or the same of a delivery when only readers hold the folder.
std::string folderBusyMessage(const std::filesystem::path& workingFolder, FolderBusy::Holder holder);

// Whether an intake or a restore holds the folder right now (the lock refuses even a reader),
// for listings that must not take its half-made swap for one left by a stopped run. Changes
// nothing, not even by making the lock file.
bool replacingRunUnderWay(const std::filesystem::path& workingFolder);

class FolderLock {
public:
    // SharedIfPresent is for a run that must not change the folder at all, not even by making the
    // lock file: without one, no run of this program has replaced the tables there yet.
    enum class Mode { Shared, Exclusive, SharedIfPresent };

    // Takes the lock at once or throws FolderBusy saying who holds it; never waits. Throws
    // quelvane::Error naming the lock file when it cannot be made or opened. A shared lock in a
    // folder where no lock file exists yet and none can be made (a folder this user may only
    // read) is taken as granted: nobody who cannot write there can change its tables either.
    FolderLock(const std::filesystem::path& workingFolder, Mode mode);

    Mode mode() const { return mode_; }

private:
    Mode mode_;
    platform::FileLock lock_;
};

} // namespace quelvane::workfolder

#pragma once

#include "store/Store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quelvane::cli {

// Exit codes shared by every command.
enum ExitCode : int { Success = 0, Failure = 1, Usage = 2, MissingInput = 3 };

struct CommandLine {
    explicit CommandLine(store::Store where)
        : store(std::move(where))
    {
    }

    std::string command; // "intake", "check", "deliver", "backups", "restore", "timetables",
                         // "restore-timetable", "help", "version"
    std::filesystem::path document; // the centre document, absolute when it names a file here
    std::string backupId; // restore: the backup to put back, empty for the newest; restore-timetable: the copy
    std::optional<std::filesystem::path> workdir; // --workdir
    bool json = false; // --json
    store::Store store; // where backups and kept timetable documents are, made once by main
};

// What a command's engine call gave, for each of the two outputs. A command whose summary is long
// (intake, check, delivery on a large centre) makes only the output that its command line asks
// for, and leaves the other empty.
struct CommandOutput {
    std::string text; // lines for a person, each ending in a line break
    std::string json; // the command's own summary, one JSON object
    std::vector<std::string> warnings; // what the user should look at, one Spanish sentence each
};

// The working folder, absolute: --workdir, else QUELVANE_WORKDIR, else the host's.
std::filesystem::path workingFolder(const CommandLine& line);

int intakeCommand(const CommandLine& line);
int checkCommand(const CommandLine& line);
int deliverCommand(const CommandLine& line);
int backupsCommand(const CommandLine& line);
int restoreCommand(const CommandLine& line);
int timetablesCommand(const CommandLine& line);
int restoreTimetableCommand(const CommandLine& line);

} // namespace quelvane::cli

#pragma once

#include "cli/Commands.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// How every command reports its outcome: as text, the summary on standard output and an error on
// standard error; with --json, one JSON object on standard output, of one shape for every command
// and every outcome (docs/cli-json.md).
namespace quelvane::cli {

// As the window shows errors: the text, with a full stop added when it has none.
std::string sentence(std::string message);

struct CommandFailure {
    int exitCode;
    std::string code; // "usage", "missingInput", "fileInUse", "failed"
    std::string message; // Spanish
};

// Prints `output` (or `failure`) for the command of `line`, and returns the exit code.
int report(const CommandLine& line, const std::optional<CommandOutput>& output,
           const std::optional<CommandFailure>& failure);

// The CommandFailure that an exception thrown by an engine call stands for.
CommandFailure failureOf(const std::exception& error);

// Runs one command's engine call and reports what it gave or threw.
int reportOutcome(const CommandLine& line, const std::function<CommandOutput()>& run);

} // namespace quelvane::cli

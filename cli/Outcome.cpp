#include "cli/Outcome.h"

#include "common/Error.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/MissingInputText.h"
#include "common/platform/SystemErrorText.h"
#include "common/text/Json.h"
#include "workfolder/FolderLock.h"

#include <iostream>

namespace quelvane::cli {

using text::jsonString;
using text::jsonStringOrNull;

namespace {

bool usesWorkingFolder(const std::string& command)
{
    return command == "intake" || command == "check" || command == "deliver" || command == "backups"
        || command == "restore";
}

std::string workdirJson(const CommandLine& line, bool usageError)
{
    // A command line that was not understood names only the folder it gave.
    if (!line.workdir && (usageError || !usesWorkingFolder(line.command)))
        return "null";
    try {
        return jsonString(platform::pathForMessage(workingFolder(line)));
    } catch (const std::exception&) {
        return "null";
    }
}

std::string envelope(const CommandLine& line, const std::optional<CommandOutput>& output,
                     const std::optional<CommandFailure>& failure)
{
    std::string out = "{\"command\":" + jsonStringOrNull(line.command)
        + ",\"document\":" + jsonStringOrNull(platform::pathForMessage(line.document)) + ",\"workdir\":"
        + workdirJson(line, failure && failure->exitCode == ExitCode::Usage) + ",\"ok\":" + (failure ? "false" : "true")
        + ",\"exitCode\":" + std::to_string(failure ? failure->exitCode : ExitCode::Success)
        + ",\"summary\":" + (output && !output->json.empty() ? output->json : std::string("null")) + ",\"warnings\":[";
    if (output) {
        for (std::size_t i = 0; i < output->warnings.size(); ++i)
            out += (i ? "," : "") + jsonString(output->warnings[i]);
    }
    out += "],\"error\":";
    if (failure)
        out += "{\"code\":" + jsonString(failure->code) + ",\"message\":" + jsonString(failure->message) + "}";
    else
        out += "null";
    return out + "}\n";
}

} // namespace

std::string sentence(std::string message)
{
    if (message.empty() || message.back() != '.')
        message += '.';
    return message;
}

int report(const CommandLine& line, const std::optional<CommandOutput>& output,
           const std::optional<CommandFailure>& failure)
{
    if (line.json) {
        std::cout << envelope(line, output, failure);
    } else if (failure) {
        std::cerr << failure->message << '\n';
    } else if (output) {
        std::cout << output->text;
    }
    std::cout.flush();
    return failure ? failure->exitCode : ExitCode::Success;
}

CommandFailure failureOf(const std::exception& error)
{
    if (dynamic_cast<const quelvane::MissingInput*>(&error) != nullptr)
        return {ExitCode::MissingInput, "missingInput", sentence(error.what())};
    if (dynamic_cast<const platform::FileInUse*>(&error) != nullptr)
        return {ExitCode::Failure, "fileInUse", sentence(error.what())};
    if (dynamic_cast<const workfolder::FolderBusy*>(&error) != nullptr)
        return {ExitCode::Failure, "folderBusy", sentence(error.what())};
    return {ExitCode::Failure, "failed", sentence(platform::errorMessage(error))};
}

int reportOutcome(const CommandLine& line, const std::function<CommandOutput()>& run)
{
    std::optional<CommandOutput> output;
    try {
        output = run();
    } catch (const std::exception& error) {
        return report(line, std::nullopt, failureOf(error));
    }
    return report(line, output, std::nullopt);
}

} // namespace quelvane::cli

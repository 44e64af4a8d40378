#include "cli/Outcome.h"

#include "common/Error.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/PathText.h"
#include "common/platform/SystemErrorText.h"
#include "common/text/Json.h"
#include "workfolder/FolderLock.h"

#include <iostream>

namespace quelvane::cli {

namespace {

// How to choose another working folder from here, after the engine has said what is wrong with
// the one it was given.
constexpr std::string_view chooseWorkingFolder
    = "Para usar otra carpeta de trabajo, indíquela con la opción --workdir CARPETA de quelvane-cli "
      "o con la variable de entorno QUELVANE_WORKDIR.";

// The message of an error that ends a command, with a full stop, and how to put it right where the
// engine names a remedy.
std::string messageOf(const std::exception& error)
{
    std::string message = sentence(platform::errorMessage(error));
    if (remedyOf(error) == Remedy::ChooseWorkingFolder)
        message += " " + std::string(chooseWorkingFolder);
    return message;
}

bool usesWorkingFolder(const std::string& command)
{
    return command == "intake" || command == "check" || command == "deliver" || command == "backups"
        || command == "restore";
}

// The working folder that the command used; empty when it used none or it could not be found.
std::string workdirText(const CommandLine& line, bool usageError)
{
    // A command line that was not understood names only the folder it gave.
    if (!line.workdir && (usageError || !usesWorkingFolder(line.command)))
        return {};
    try {
        return platform::pathText(workingFolder(line));
    } catch (const std::exception&) {
        return {};
    }
}

std::string envelope(const CommandLine& line, const std::optional<CommandOutput>& output,
                     const std::optional<CommandFailure>& failure)
{
    text::JsonWriter json;
    json.beginObject();
    json.key("command").stringOrNull(line.command);
    json.key("document").stringOrNull(platform::pathText(line.document));
    json.key("workdir").stringOrNull(workdirText(line, failure && failure->exitCode == ExitCode::Usage));
    json.key("ok").boolean(!failure);
    json.key("exitCode").number(failure ? failure->exitCode : ExitCode::Success);
    json.key("summary").raw(output && !output->json.empty() ? output->json : std::string("null"));
    json.key("warnings").strings(output ? output->warnings : std::vector<std::string>());
    json.key("error");
    if (failure) {
        json.beginObject();
        json.key("code").string(failure->code);
        json.key("message").string(failure->message);
        json.endObject();
    } else {
        json.null();
    }
    json.endObject();
    return json.text() + "\n";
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
        return {ExitCode::MissingInput, "missingInput", messageOf(error)};
    if (dynamic_cast<const platform::FileInUse*>(&error) != nullptr)
        return {ExitCode::Failure, "fileInUse", messageOf(error)};
    if (dynamic_cast<const workfolder::FolderBusy*>(&error) != nullptr)
        return {ExitCode::Failure, "folderBusy", messageOf(error)};
    return {ExitCode::Failure, "failed", messageOf(error)};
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

/*
 * Implements the check command: it checks an intake of the centre document into the working folder
 * and builds only the output that is asked for, either JSON with its warnings or the Spanish text.
 */
#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "cli/Warnings.h"
#include "intake/Check.h"

namespace quelvane::cli {

int checkCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        const intake::CheckReport report = intake::checkIntake(line.store, line.document, workingFolder(line));
        if (line.json)
            return CommandOutput {{}, withoutLineBreak(intake::toJson(report)), intakeWarnings(report.summary)};
        return CommandOutput {intake::describe(report), {}, {}};
    });
}

} // namespace quelvane::cli

/*
 * Implements the intake command: it loads the centre document into the working folder and builds
 * only the output that is asked for, either JSON with the summary's warnings or the Spanish text.
 */
#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "cli/Warnings.h"
#include "intake/Intake.h"

namespace quelvane::cli {

int intakeCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        const intake::IntakeSummary summary = intake::runIntake(line.store, line.document, workingFolder(line));
        if (line.json)
            return CommandOutput {{}, withoutLineBreak(intake::toJson(summary)), intakeWarnings(summary)};
        return CommandOutput {intake::describe(summary), {}, {}};
    });
}

} // namespace quelvane::cli

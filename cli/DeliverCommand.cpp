/*
 * Implements the deliver command: it runs a delivery of the centre document into the working
 * folder and builds only the output that is asked for, either JSON with warnings drawn from the
 * summary or the Spanish text.
 */
#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "cli/Warnings.h"
#include "delivery/Delivery.h"

#include <ctime>

namespace quelvane::cli {

int deliverCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        const delivery::DeliverySummary summary
            = delivery::runDelivery(line.store, line.document, workingFolder(line), std::time(nullptr));
        if (line.json)
            return CommandOutput {{}, withoutLineBreak(delivery::toJson(summary)), deliveryWarnings(summary)};
        return CommandOutput {delivery::describe(summary), {}, {}};
    });
}

} // namespace quelvane::cli

#pragma once

#include "delivery/Delivery.h"
#include "intake/Intake.h"

#include <string>
#include <vector>

// What a run did not do as asked, as the warnings of the command line's JSON: one Spanish
// sentence each, as the text summary says it.
namespace quelvane::cli {

std::vector<std::string> intakeWarnings(const intake::IntakeSummary& summary);
std::vector<std::string> deliveryWarnings(const delivery::DeliverySummary& summary);

// A JSON object without the line break that ends it as printed on its own.
std::string withoutLineBreak(std::string json);

} // namespace quelvane::cli

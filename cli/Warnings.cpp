/*
 * Turns engine summaries into the warnings list of the JSON envelope, one Spanish sentence each,
 * and trims the trailing line breaks from JSON text before it is embedded.
 */
#include "cli/Warnings.h"

namespace quelvane::cli {

std::vector<std::string> intakeWarnings(const intake::IntakeSummary& summary)
{
    std::vector<std::string> warnings;
    for (const intake::LeftOut& element : summary.leftOut)
        warnings.push_back(intake::leftOutLine(element));
    for (const intake::Warning& warning : summary.warnings)
        warnings.push_back(intake::warningLine(warning));
    return warnings;
}

std::vector<std::string> deliveryWarnings(const delivery::DeliverySummary& summary)
{
    std::vector<std::string> warnings;
    for (const delivery::PassedOver& entry : summary.passedOver) {
        // Entries with no rows give no warning.
        if (entry.rows == 0)
            continue;
        std::string keys;
        for (const std::string& key : entry.firstKeys)
            keys += (keys.empty() ? "" : ", ") + key;
        // When there are more rows than keys listed, an ellipsis follows. For example, 5 rows with
        // keys K1 and K2 give "5 filas de SOLUC sin actividad, REASON: K1, K2, …." with the
        // entry's reason in place of REASON.
        if (entry.rows > static_cast<int>(entry.firstKeys.size()))
            keys += ", …";
        warnings.push_back(std::to_string(entry.rows) + (entry.rows == 1 ? " fila" : " filas")
                           + " de SOLUC sin actividad, " + entry.reason + ": " + keys + ".");
    }
    // The summary's own warnings come after the passed-over lines, unchanged.
    warnings.insert(warnings.end(), summary.warnings.begin(), summary.warnings.end());
    return warnings;
}

std::string withoutLineBreak(std::string json)
{
    // Every trailing line break is removed, not just the last one.
    while (!json.empty() && json.back() == '\n')
        json.pop_back();
    return json;
}

} // namespace quelvane::cli

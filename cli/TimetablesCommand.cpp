#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "common/platform/ApplicationData.h"
#include "common/platform/PathText.h"
#include "common/platform/RegionalTime.h"
#include "common/text/Json.h"
#include "delivery/Delivery.h"
#include "delivery/TimetableCopies.h"

#include <ctime>

namespace quelvane::cli {

using platform::pathText;

namespace {

std::string copyLines(const delivery::TimetableCopy& copy)
{
    return copy.id + "  " + platform::regionalDateTime(static_cast<std::time_t>(copy.createdMs / 1000)) + "\n"
        + "  documento de horario: " + pathText(copy.document) + "\n" + "  copia: " + pathText(copy.file()) + "\n";
}

std::string listed(const std::vector<delivery::TimetableCopy>& copies, const std::filesystem::path& store)
{
    if (copies.empty())
        return "No hay copias de documentos de horario en " + pathText(store) + ".\n";
    std::string out = "Copias de los documentos de horario que una entrega sustituyó, la más reciente primero:\n";
    for (const delivery::TimetableCopy& copy : copies)
        out += copyLines(copy);
    return out + "Para devolver una a su sitio: quelvane-cli restore-timetable ID\n";
}

std::string listedJson(const std::vector<delivery::TimetableCopy>& copies, const std::filesystem::path& store)
{
    std::string out = "{\"store\":" + text::jsonString(pathText(store)) + ",\"timetables\":[";
    for (std::size_t i = 0; i < copies.size(); ++i)
        out += (i ? "," : "") + delivery::timetableCopyJson(copies[i]);
    return out + "]}";
}

std::string described(const delivery::TimetableRestore& result)
{
    std::string out = "Devuelta la copia " + result.restored.id + " ("
        + platform::regionalDateTime(static_cast<std::time_t>(result.restored.createdMs / 1000)) + ") a "
        + pathText(result.restored.document) + ".\n";
    if (result.previous) {
        out += "El documento que había está en la copia " + result.previous->id
            + "; para volver a él: quelvane-cli restore-timetable " + result.previous->id + "\n";
    }
    return out;
}

} // namespace

int timetablesCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        const std::filesystem::path store = platform::timetableCopyFolder();
        const std::vector<delivery::TimetableCopy> copies = delivery::listTimetableCopies(store);
        return CommandOutput {listed(copies, store), listedJson(copies, store), {}};
    });
}

int restoreTimetableCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        const delivery::TimetableRestore result
            = delivery::restoreTimetable(platform::timetableCopyFolder(), line.backupId);
        const std::string json = "{\"restored\":" + delivery::timetableCopyJson(result.restored) + ",\"previous\":"
            + (result.previous ? delivery::timetableCopyJson(*result.previous) : std::string("null")) + "}";
        return CommandOutput {described(result), json, {}};
    });
}

} // namespace quelvane::cli

/*
 * Implements two commands over the kept copies of timetable documents that a delivery replaced.
 * One lists those copies. The other puts one copy back at its document's path. Each command builds
 * both a Spanish text and a JSON object from the same result, and reportOutcome prints the one the
 * command line asks for. A restore can itself leave a copy of the document it overwrote, and both
 * outputs then name that copy so that the restore can be undone.
 */
#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "common/platform/PathText.h"
#include "common/platform/RegionalTime.h"
#include "common/text/Json.h"
#include "delivery/Delivery.h"
#include "delivery/TimetableCopies.h"
#include "store/TimetableCopies.h"

#include <ctime>

namespace quelvane::cli {

using platform::pathText;

namespace {

std::string copyLines(const delivery::TimetableCopy& copy)
{
    // createdMs is in milliseconds, and integer division truncates it to whole seconds before it
    // is formatted as local time.
    return copy.id + "  " + platform::regionalDateTime(static_cast<std::time_t>(copy.createdMs / 1000)) + "\n"
        + "  documento de horario: " + platform::pathText(copy.document) + "\n"
        + "  copia: " + platform::pathText(copy.file()) + "\n";
}

std::string listed(const std::vector<delivery::TimetableCopy>& copies, const std::filesystem::path& store)
{
    // With no copies, only this line is printed, without the restore hint.
    if (copies.empty())
        return "No hay copias de documentos de horario en " + platform::pathText(store) + ".\n";
    std::string out = "Copias de los documentos de horario que una entrega sustituyó, la más reciente primero:\n";
    for (const delivery::TimetableCopy& copy : copies)
        out += copyLines(copy);
    // The hint line follows the list only when there is at least one copy.
    return out + "Para devolver una a su sitio: quelvane-cli restore-timetable ID\n";
}

std::string listedJson(const std::vector<delivery::TimetableCopy>& copies, const std::filesystem::path& store)
{
    text::JsonWriter json;
    json.beginObject();
    json.key("store").string(platform::pathText(store));
    json.key("timetables").beginArray();
    for (const delivery::TimetableCopy& copy : copies)
        json.raw(delivery::timetableCopyJson(copy));
    json.endArray();
    json.endObject();
    return json.text();
}

std::string described(const delivery::TimetableRestore& result)
{
    std::string out = "Devuelta la copia " + result.restored.id + " ("
        + platform::regionalDateTime(static_cast<std::time_t>(result.restored.createdMs / 1000)) + ") a "
        + platform::pathText(result.restored.document) + ".\n";
    // With no previous copy there is nothing to go back to, so no undo line is written.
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
        const std::filesystem::path store = line.store.timetables();
        const std::vector<delivery::TimetableCopy> copies = store::listTimetableCopies(store);
        return CommandOutput {listed(copies, store), listedJson(copies, store), {}};
    });
}

int restoreTimetableCommand(const CommandLine& line)
{
    return reportOutcome(line, [&] {
        // For restore-timetable, backupId holds the id of the copy to put back.
        const delivery::TimetableRestore result = delivery::restoreTimetable(line.store.timetables(), line.backupId);
        text::JsonWriter json;
        json.beginObject();
        json.key("restored").raw(delivery::timetableCopyJson(result.restored));
        json.key("previous");
        // The key is always present, and it holds null when the restore kept no previous copy.
        if (result.previous)
            json.raw(delivery::timetableCopyJson(*result.previous));
        else
            json.null();
        json.endObject();
        return CommandOutput {described(result), json.text(), {}};
    });
}

} // namespace quelvane::cli

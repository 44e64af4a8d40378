/*
 * Turns a DeliverySummary into a report for people (describe) and into JSON (toJson), and refuses
 * a run that placed rows but translated none of them. Each passed-over entry carries a reason, its
 * row count and its first keys. keyList and reasonLines format those entries both for the report
 * and for the refusal, which lists only placed rows.
 */
#include "common/Error.h"
#include "common/platform/PathText.h"
#include "common/text/Json.h"
#include "delivery/Delivery.h"
#include "store/StoreFolders.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace quelvane::delivery {

namespace {

std::string keyList(const PassedOver& entry)
{
    std::string list;
    for (const std::string& key : entry.firstKeys) {
        if (!list.empty())
            list += ", ";
        list += key;
    }
    // Marks that more rows were passed over than keys were kept. For example, 5 rows with keys "a"
    // and "b" give "a, b, …".
    if (entry.rows > static_cast<int>(entry.firstKeys.size()))
        list += ", …";
    return list;
}

// "  grupo no encontrado: 2 (MAT/1ESOX/1/1, …)" for each reason that some row has.
std::string reasonLines(const DeliverySummary& summary, bool placedOnly)
{
    std::string lines;
    for (const PassedOver& entry : summary.passedOver) {
        // Reasons with no rows are left out. When placedOnly is set, the notPlaced entry is left
        // out too, so the lines explain only rows that were placed.
        if (entry.rows > 0 && !(placedOnly && entry.id == "notPlaced"))
            lines += "  " + entry.reason + ": " + std::to_string(entry.rows) + " (" + keyList(entry) + ")\n";
    }
    return lines;
}

} // namespace

void requireSomeActivity(const DeliverySummary& summary)
{
    // Any lesson or task written lets the run through.
    if (summary.lessons + summary.tasks > 0)
        return;
    int placed = 0;
    for (const PassedOver& entry : summary.passedOver)
        if (entry.id != "notPlaced")
            placed += entry.rows;
    // No placed rows at all, as with an empty SOLUC or one whose rows are all not placed, is let
    // through: there was nothing to translate. runDelivery calls this before committing the
    // output, so a throw leaves the existing document in place. For example, 3 placed rows with
    // none written gives "Ninguna de las 3 filas colocadas…".
    if (placed == 0)
        return;
    const std::string rows = placed == 1
        ? std::string("La única fila colocada de SOLUC no se ha podido pasar")
        : "Ninguna de las " + std::to_string(placed) + " filas colocadas de SOLUC se ha podido pasar";
    throw Error(rows
                + " al documento de horario, así que no se ha escrito (el documento anterior, si lo había, sigue "
                  "como estaba). Motivos:\n"
                + reasonLines(summary, true)
                + "Compruebe que las tablas de Vortimo se cargaron de este mismo documento del centro y que el "
                  "horario se ha calculado después.");
}

// A kept copy as a JSON object. toJson inserts it raw under previousTimetable, and its time is the
// ISO UTC form of createdMs.
std::string timetableCopyJson(const TimetableCopy& copy)
{
    text::JsonWriter json;
    json.beginObject();
    json.key("id").string(copy.id);
    json.key("time").string(store::isoUtcTime(copy.createdMs));
    json.key("file").string(platform::pathText(copy.file()));
    json.key("document").string(platform::pathText(copy.document));
    json.key("sha256").string(copy.sha256);
    json.key("size").number(static_cast<std::int64_t>(copy.size));
    json.endObject();
    return json.text();
}

std::string describe(const DeliverySummary& summary)
{
    std::string text = summary.recovered.empty() ? std::string() : summary.recovered + "\n";
    text += "Actividades escritas: " + std::to_string(summary.lessons + summary.tasks) + " ("
        + std::to_string(summary.lessons) + " clases y " + std::to_string(summary.tasks) + " tareas).\n";
    // The report's total counts every entry, notPlaced included, unlike the refusal in
    // requireSomeActivity.
    int passedOver = 0;
    for (const PassedOver& entry : summary.passedOver)
        passedOver += entry.rows;
    if (passedOver == 0) {
        text += "Filas de SOLUC sin actividad: ninguna.\n";
    } else {
        text += "Filas de SOLUC sin actividad: " + std::to_string(passedOver) + ".\n";
        text += reasonLines(summary, false);
    }
    text += "Documento de horario: " + platform::pathText(summary.outputFile) + "\n";
    if (const auto& kept = summary.previousKept) {
        text += "El documento de horario anterior se ha guardado en la copia " + kept->id + " ("
            + platform::pathText(kept->file()) + "); para volver a él: quelvane-cli restore-timetable " + kept->id
            + "\n";
    }
    for (const std::string& warning : summary.warnings)
        text += "Aviso: " + warning + "\n";
    return text;
}

std::string toJson(const DeliverySummary& summary)
{
    text::JsonWriter json;
    json.beginObject();
    json.key("outputFile").string(platform::pathText(summary.outputFile));
    json.key("lessons").number(summary.lessons);
    json.key("tasks").number(summary.tasks);
    json.key("passedOver").beginArray();
    for (const PassedOver& entry : summary.passedOver) {
        json.beginObject();
        json.key("id").string(entry.id);
        json.key("reason").string(entry.reason);
        json.key("rows").number(entry.rows);
        json.key("firstKeys").strings(entry.firstKeys);
        json.endObject();
    }
    json.endArray();
    json.key("previousTimetable");
    // Without a kept copy the key still appears, with null as its value.
    if (summary.previousKept)
        json.raw(timetableCopyJson(*summary.previousKept));
    else
        json.null();
    json.key("centreWarnings").strings(summary.warnings);
    json.key("recovered").stringOrNull(summary.recovered);
    json.endObject();
    return json.text();
}

} // namespace quelvane::delivery

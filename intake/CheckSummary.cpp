/*
 * Renders a CheckReport as Spanish text for the staff and as JSON for scripts. describe prints a
 * header, any pending swap and the last recovery, then the summary's tables. It follows with one
 * block per compared table from describeDifference and ends with the files to delete.
 * describeLosses keeps two things: removed rows, and changed rows whose EDIFICIO or MAXALUM would
 * go from a real value to empty. The text cuts every list at shownKeys entries, while toJson
 * writes them whole and embeds runIntake's summary JSON unchanged.
 */
#include "common/platform/PathText.h"
#include "common/text/Json.h"
#include "intake/Check.h"
#include "intake/SummaryText.h"
#include "workfolder/SwapRecord.h"

#include <string>

// The dry run's report as the staff read it, and as scripts read it.
namespace quelvane::intake {

namespace {

// Longer lists are cut in the text; the JSON has them whole.
constexpr std::size_t shownKeys = 10;

// Only a count of exactly 1 takes the singular: counted(1, "nueva", "nuevas") gives "1 nueva", and
// 0 gives "0 nuevas".
std::string counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// An empty list yields an empty string, so no line is printed. With 13 keys, the first 10 are
// joined by ", " and " y 3 más" follows.
template <typename Item, typename Shown>
std::string keyList(const char* label, const std::vector<Item>& items, Shown shown)
{
    if (items.empty())
        return {};
    std::string out = std::string("    ") + label + ": ";
    for (std::size_t i = 0; i < items.size() && i < shownKeys; ++i)
        out += (i ? ", " : "") + shown(items[i]);
    if (items.size() > shownKeys)
        out += " y " + std::to_string(items.size() - shownKeys) + " más";
    return out + "\n";
}

// One line per row, "    quitada «P009» (García, Ana López)", cut as the key lists are.
template <typename Shown> std::string rowLines(const char* label, std::size_t count, Shown shown)
{
    std::string out;
    // Shown takes an index rather than an item, so callers can pair parallel vectors. A count of
    // 12 gives 10 lines plus "    y 2 más".
    for (std::size_t i = 0; i < count && i < shownKeys; ++i)
        out += std::string("    ") + label + " " + shown(i) + "\n";
    if (count > shownKeys)
        out += "    y " + std::to_string(count - shownKeys) + " más\n";
    return out;
}

std::string quotedKey(const std::string& key)
{
    return "«" + key + "»";
}

std::string describeDifference(const TableDifference& table)
{
    std::string out = "  " + table.table + " (clave " + table.key + "): ";
    // An unreadable table reports only the reason, since no counts or keys were compared.
    if (!table.unreadable.empty())
        return out + "no se pudo comparar con la tabla actual. " + table.unreadable + "\n";
    if (!table.currentExists)
        out += "no existe todavía; ";
    else
        out += "ahora " + rowsText(table.currentRows) + "; ";
    if (table.added.empty() && table.removed.empty() && table.changed.empty())
        return out + "sin cambios\n";
    out += counted(table.added.size(), "nueva", "nuevas") + ", " + counted(table.removed.size(), "quitada", "quitadas")
        + ", " + counted(table.changed.size(), "cambiada", "cambiadas") + "\n";
    out += keyList("nuevas", table.added, quotedKey);
    out += rowLines("quitada", table.removed.size(), [&table](std::size_t i) {
        // removedNames may be shorter than removed; a missing or empty name drops the parentheses.
        const std::string& name = i < table.removedNames.size() ? table.removedNames[i] : std::string();
        return quotedKey(table.removed[i]) + (name.empty() ? std::string() : " (" + name + ")");
    });
    out += rowLines("cambiada", table.changed.size(), [&table](std::size_t i) {
        const ChangedRow& row = table.changed[i];
        std::string out = quotedKey(row.key) + ":";
        for (std::size_t j = 0; j < row.fields.size(); ++j) {
            out += (j ? "; " : " ") + row.fields[j];
            // A field with no matching value is listed by name alone.
            if (j < row.values.size())
                out += ": «" + row.values[j].before + "» → «" + row.values[j].after + "»";
        }
        return out;
    });
    return out;
}

} // namespace

std::string describe(const CheckReport& report)
{
    std::string out = "Prueba de la carga: no se ha cambiado nada en la carpeta de trabajo "
        + platform::pathText(report.workingFolder) + ".\n";
    if (report.swapPending)
        out += workfolder::pendingSwapText(report.workingFolder) + "\n";
    if (!report.lastRecovery.empty())
        out += report.lastRecovery + "\n";
    // describeTables gives the summary of what would be loaded, ahead of the per-table
    // differences.
    out += describeTables(report.summary, "La carga dejaría estas tablas:");
    out += "Diferencias con las tablas actuales (filas nuevas, quitadas y cambiadas):\n";
    for (const TableDifference& table : report.tables)
        out += describeDifference(table);
    if (!report.deletedFiles.empty()) {
        out += "Se borrarían:";
        for (const std::string& name : report.deletedFiles)
            out += " " + name;
        out += "\n";
    }
    return out;
}

std::string describeLosses(const CheckReport& report)
{
    std::string out;
    for (const TableDifference& table : report.tables) {
        std::string lines = rowLines("quitada", table.removed.size(), [&table](std::size_t i) {
            const std::string& name = i < table.removedNames.size() ? table.removedNames[i] : std::string();
            return quotedKey(table.removed[i]) + (name.empty() ? std::string() : " (" + name + ")");
        });
        // Indices into table.changed: the break adds a row only once, even when both EDIFICIO and
        // MAXALUM would be lost.
        std::vector<std::size_t> hostFilled;
        for (std::size_t i = 0; i < table.changed.size(); ++i) {
            const ChangedRow& row = table.changed[i];
            for (std::size_t j = 0; j < row.fields.size() && j < row.values.size(); ++j)
                if ((row.fields[j] == "EDIFICIO" || row.fields[j] == "MAXALUM") && row.values[j].after.empty()
                    && !row.values[j].before.empty() && row.values[j].before != "0") {
                    hostFilled.push_back(i);
                    break;
                }
        }
        lines += rowLines("datos de Vortimo en", hostFilled.size(), [&table, &hostFilled](std::size_t i) {
            const ChangedRow& row = table.changed[hostFilled[i]];
            std::string text = quotedKey(row.key) + ":";
            for (std::size_t j = 0; j < row.fields.size() && j < row.values.size(); ++j)
                if (row.fields[j] == "EDIFICIO" || row.fields[j] == "MAXALUM")
                    text += " " + row.fields[j] + " «" + row.values[j].before + "»";
            return text;
        });
        // A table with nothing lost gets no heading.
        if (!lines.empty())
            out += "  " + table.table + ":\n" + lines;
    }
    // The heading appears only when at least one table lost something; otherwise the empty string
    // tells the caller there is nothing to warn about.
    return out.empty() ? out : "Se perdería de las tablas actuales:\n" + out;
}

std::string toJson(const CheckReport& report)
{
    std::string summary = toJson(report.summary);
    // The summary's trailing newline is dropped so its text can be embedded as a raw value inside
    // this object.
    if (!summary.empty() && summary.back() == '\n')
        summary.pop_back();
    text::JsonWriter json;
    json.beginObject();
    json.key("summary").raw(summary);
    json.key("workdir").string(platform::pathText(report.workingFolder));
    json.key("swapPending").boolean(report.swapPending);
    json.key("lastRecovery").stringOrNull(report.lastRecovery);
    json.key("differences").beginArray();
    for (const TableDifference& table : report.tables) {
        json.beginObject();
        json.key("table").string(table.table);
        json.key("key").string(table.key);
        json.key("currentExists").boolean(table.currentExists);
        json.key("currentRows").number(table.currentRows);
        // "unreadable" is written only when there is a reason; the remaining keys are always
        // present.
        if (!table.unreadable.empty())
            json.key("unreadable").string(table.unreadable);
        json.key("added").strings(table.added);
        json.key("removed").strings(table.removed);
        json.key("removedNames").strings(table.removedNames);
        json.key("changed").beginArray();
        for (const ChangedRow& row : table.changed) {
            json.beginObject();
            json.key("key").string(row.key);
            json.key("fields").strings(row.fields);
            json.key("values").beginArray();
            // Each value is written with the field name at the same index in row.fields.
            for (std::size_t k = 0; k < row.values.size(); ++k) {
                json.beginObject();
                json.key("field").string(row.fields[k]);
                json.key("before").string(row.values[k].before);
                json.key("after").string(row.values[k].after);
                json.endObject();
            }
            json.endArray();
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.key("deletedFiles").strings(report.deletedFiles);
    json.endObject();
    // The final newline matches the summary JSON, whose own trailing newline was stripped above.
    return json.text() + "\n";
}

} // namespace quelvane::intake

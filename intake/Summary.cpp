/*
 * Turns an IntakeSummary into Spanish text for the window and the command line, a one-line count
 * headline, and a JSON object for scripts. describeElement begins every element line. leftOutLine,
 * warningLine and shortCodeLine build on it, and describeTables and describe assemble them. toJson
 * puts the same sentences, without the closing full stop, into each entry's "text" field, so
 * scripts see what the staff read.
 */
#include "common/platform/PathText.h"
#include "common/platform/Shell.h"
#include "common/text/Json.h"
#include "common/text/Utf8.h"
#include "intake/Intake.h"
#include "intake/SummaryText.h"

#include <cstdio>
#include <string>

// The summary as the staff read it, and as scripts read it.
namespace quelvane::intake {

std::string rowsText(int rows)
{
    // 1 gives "1 fila"; 0 and 2 give "0 filas" and "2 filas".
    return std::to_string(rows) + (rows == 1 ? " fila" : " filas");
}

std::string describeElement(const ElementRef& element)
{
    std::string out;
    if (element.line > 0)
        out = "Línea " + std::to_string(element.line) + ": ";
    out += element.kind + " " + (element.code.empty() ? std::string("sin código") : element.code);
    if (!element.name.empty())
        out += " (" + element.name + ")";
    return out;
}

std::size_t noticeCount(const IntakeSummary& summary)
{
    // The same three lists that noticeHeadline counts, so the number and the headline agree.
    return summary.leftOut.size() + summary.shortCodes.size() + summary.warnings.size();
}

std::string noticeHeadline(const IntakeSummary& summary)
{
    std::string out;
    const auto add = [&out](std::size_t count, const char* one, const char* many) {
        if (count == 0)
            return;
        // For 2 left out, 0 short codes and 1 warning, the result is "2 elementos no se han
        // cargado; 1 referencia no lleva a ningún elemento". Empty parts are skipped, so all zeros
        // give empty text.
        out += (out.empty() ? "" : "; ") + std::to_string(count) + (count == 1 ? one : many);
    };
    add(summary.leftOut.size(), " elemento no se ha cargado", " elementos no se han cargado");
    add(summary.shortCodes.size(), " elemento se ha cargado con otra clave",
        " elementos se han cargado con otra clave");
    add(summary.warnings.size(), " referencia no lleva a ningún elemento", " referencias no llevan a ningún elemento");
    return out;
}

namespace {

std::size_t characterCount(const std::string& utf8)
{
    std::size_t count = 0;
    // Counts characters, not bytes, by stepping over each decoded UTF-8 sequence. This keeps an
    // accented letter from counting twice against the 10-character limit.
    for (std::size_t pos = 0; pos < utf8.size(); ++count)
        pos += text::decodeUtf8(std::string_view(utf8).substr(pos)).length;
    return count;
}

// ", línea 5" after the name of the element that kept a code.
std::string keptByText(const ElementRef& keptBy)
{
    // The same fallback as the reasons written in loadSubjectRows: the name, else the code, else
    // "otro elemento".
    std::string out
        = keptBy.name.empty() ? (keptBy.code.empty() ? std::string("otro elemento") : keptBy.code) : keptBy.name;
    if (keptBy.line > 0)
        out += ", línea " + std::to_string(keptBy.line);
    return out;
}

std::string shortCodeLine(const ShortCode& element)
{
    std::string out = describeElement(element.element) + " se ha cargado en " + element.table + " con la clave "
        + element.shortCode;
    // The cases are tried in order. A holder means a numbered key; no code means a key taken from
    // the name. Then a code longer than 10 characters (for example "EDUCACIONFISICA", 15) means a
    // shortened one. Anything else means the code was already given.
    if (!element.keptBy.kind.empty())
        return out + ": el código ya es de " + keptByText(element.keptBy);
    if (element.code.empty())
        return out + ", tomada de su nombre";
    if (characterCount(element.code) > 10)
        return out + ": el código tiene más de 10 caracteres";
    return out + ": el código ya estaba dado";
}

} // namespace

std::string leftOutLine(const LeftOut& element)
{
    // Reasons are stored without a full stop; the line adds it.
    return describeElement(element.element) + " no se ha cargado: " + element.reason + ".";
}

std::string warningLine(const Warning& warning)
{
    return describeElement(warning.element) + " " + warning.message + ".";
}

// The left-out section always appears, even to say nothing was left out. The short-code and
// warning sections appear only when they have entries.
std::string describeTables(const IntakeSummary& summary, std::string_view heading)
{
    std::string out = std::string(heading) + "\n";
    for (const TableRows& table : summary.tables)
        out += "  " + table.table + ": " + rowsText(table.rows) + "\n";

    if (summary.leftOut.empty()) {
        out += "No se ha dejado fuera ningún elemento.\n";
    } else {
        out += "Elementos no cargados (" + std::to_string(summary.leftOut.size()) + "):\n";
        for (const LeftOut& element : summary.leftOut)
            out += "  " + leftOutLine(element) + "\n";
    }

    if (!summary.shortCodes.empty()) {
        out += "Elementos cargados con una clave distinta de su código (" + std::to_string(summary.shortCodes.size())
            + "):\n";
        for (const ShortCode& element : summary.shortCodes)
            out += "  " + shortCodeLine(element) + ".\n";
    }

    if (!summary.warnings.empty()) {
        out += "Avisos: referencias que no llevan a ningún elemento (" + std::to_string(summary.warnings.size())
            + "):\n";
        for (const Warning& warning : summary.warnings)
            out += "  " + warningLine(warning) + "\n";
    }
    return out;
}

std::string undoCommand(const BackupNote& backup)
{
    // The id is inserted as it is; only the folder is quoted for the shell.
    return "quelvane-cli restore " + backup.id + " --workdir "
        + platform::shellQuoted(platform::pathText(backup.workingFolder));
}

std::string describe(const IntakeSummary& summary)
{
    // A recovery note from an earlier half-done swap comes first, before the tables.
    std::string out = summary.recovered.empty() ? std::string() : summary.recovered + "\n";
    out += describeTables(summary, "Tablas de trabajo reconstruidas:");
    // The backup lines are written only when runIntake set a backup, so a dry run has none. The
    // report line is left out when the report could not be written.
    if (summary.backup) {
        out += "Copia de seguridad de los archivos anteriores: " + platform::pathText(summary.backup->folder) + "\n";
        if (!summary.backup->report.empty())
            out += "Este informe se guarda con ella: " + platform::pathText(summary.backup->report) + "\n";
        out += "Para deshacer esta carga: " + undoCommand(*summary.backup) + "\n";
    }
    return out;
}

namespace {

void writeElement(text::JsonWriter& json, const ElementRef& element)
{
    json.beginObject();
    json.key("kind").string(element.kind);
    json.key("code").string(element.code);
    json.key("name").string(element.name);
    // The line is always written as a number, 0 when unknown.
    json.key("line").number(element.line);
    json.endObject();
}

// The element that already had the code; null when none had.
void writeKeptBy(text::JsonWriter& json, const ElementRef& keptBy)
{
    // An empty kind marks "no holder", as describeHolder returns an empty ElementRef when none
    // holds the key.
    if (keptBy.kind.empty())
        json.null();
    else
        writeElement(json, keptBy);
}

} // namespace

std::string toJson(const IntakeSummary& summary)
{
    text::JsonWriter json;
    json.beginObject();
    json.key("tables").beginArray();
    for (const TableRows& table : summary.tables) {
        json.beginObject();
        json.key("table").string(table.table);
        json.key("rows").number(table.rows);
        json.endObject();
    }
    json.endArray();
    json.key("leftOut").beginArray();
    for (const LeftOut& element : summary.leftOut) {
        json.beginObject();
        json.key("loader").string(element.loader);
        json.key("code").stringOrNull(element.code);
        json.key("reason").string(element.reason);
        writeElement(json.key("element"), element.element);
        writeKeptBy(json.key("keptBy"), element.keptBy);
        json.key("text").string(describeElement(element.element) + " no se ha cargado: " + element.reason);
        json.endObject();
    }
    json.endArray();
    json.key("shortCodes").beginArray();
    for (const ShortCode& element : summary.shortCodes) {
        json.beginObject();
        json.key("table").string(element.table);
        json.key("code").stringOrNull(element.code);
        json.key("shortCode").string(element.shortCode);
        json.key("name").stringOrNull(element.name);
        writeElement(json.key("element"), element.element);
        writeKeptBy(json.key("keptBy"), element.keptBy);
        json.key("text").string(shortCodeLine(element));
        json.endObject();
    }
    json.endArray();
    json.key("warnings").beginArray();
    for (const Warning& warning : summary.warnings) {
        json.beginObject();
        writeElement(json.key("element"), warning.element);
        json.key("message").string(warning.message);
        json.key("text").string(describeElement(warning.element) + " " + warning.message);
        json.endObject();
    }
    json.endArray();
    json.key("recovered").stringOrNull(summary.recovered);
    if (summary.backup) {
        json.key("backup").beginObject();
        json.key("id").string(summary.backup->id);
        json.key("folder").string(platform::pathText(summary.backup->folder));
        json.key("report").stringOrNull(platform::pathText(summary.backup->report));
        json.key("undo").string(undoCommand(*summary.backup));
        json.endObject();
    }
    json.endObject();
    // Ends with a newline so the object prints as a whole line.
    return json.text() + "\n";
}

} // namespace quelvane::intake

#include "common/platform/Shell.h"
#include "common/text/Json.h"
#include "intake/Intake.h"
#include "intake/SummaryText.h"

#include <cstdio>
#include <string>

// The summary as the staff read it, and as scripts read it.
namespace quelvane::intake {

using text::jsonString;

namespace {

std::string pathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::string rowsText(int rows)
{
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
    return summary.leftOut.size() + summary.shortCodes.size() + summary.warnings.size();
}

std::string noticeHeadline(const IntakeSummary& summary)
{
    std::string out;
    const auto add = [&out](std::size_t count, const char* one, const char* many) {
        if (count == 0)
            return;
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
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// ", línea 5" after the name of the element that kept a code.
std::string keptByText(const ElementRef& keptBy)
{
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
    return describeElement(element.element) + " no se ha cargado: " + element.reason + ".";
}

std::string warningLine(const Warning& warning)
{
    return describeElement(warning.element) + " " + warning.message + ".";
}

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
    return "quelvane-cli restore " + backup.id + " --workdir " + platform::shellQuoted(pathText(backup.workingFolder));
}

std::string describe(const IntakeSummary& summary)
{
    std::string out = summary.recovered.empty() ? std::string() : summary.recovered + "\n";
    out += describeTables(summary, "Tablas de trabajo reconstruidas:");
    if (summary.backup) {
        out += "Copia de seguridad de los archivos anteriores: " + pathText(summary.backup->folder) + "\n";
        if (!summary.backup->report.empty())
            out += "Este informe se guarda con ella: " + pathText(summary.backup->report) + "\n";
        out += "Para deshacer esta carga: " + undoCommand(*summary.backup) + "\n";
    }
    return out;
}

namespace {

std::string elementJson(const ElementRef& element)
{
    return "{\"kind\":" + jsonString(element.kind) + ",\"code\":" + jsonString(element.code)
        + ",\"name\":" + jsonString(element.name) + ",\"line\":" + std::to_string(element.line) + "}";
}

std::string keptByJson(const ElementRef& keptBy)
{
    return keptBy.kind.empty() ? std::string("null") : elementJson(keptBy);
}

} // namespace

std::string toJson(const IntakeSummary& summary)
{
    std::string out = "{\"tables\":[";
    for (std::size_t i = 0; i < summary.tables.size(); ++i) {
        const TableRows& table = summary.tables[i];
        out += (i ? "," : "") + std::string("{\"table\":") + jsonString(table.table)
            + ",\"rows\":" + std::to_string(table.rows) + "}";
    }
    out += "],\"leftOut\":[";
    for (std::size_t i = 0; i < summary.leftOut.size(); ++i) {
        const LeftOut& element = summary.leftOut[i];
        out += (i ? "," : "") + std::string("{\"loader\":") + jsonString(element.loader)
            + ",\"code\":" + text::jsonStringOrNull(element.code) + ",\"reason\":" + jsonString(element.reason)
            + ",\"element\":" + elementJson(element.element) + ",\"keptBy\":" + keptByJson(element.keptBy)
            + ",\"text\":" + jsonString(describeElement(element.element) + " no se ha cargado: " + element.reason)
            + "}";
    }
    out += "],\"shortCodes\":[";
    for (std::size_t i = 0; i < summary.shortCodes.size(); ++i) {
        const ShortCode& element = summary.shortCodes[i];
        out += (i ? "," : "") + std::string("{\"table\":") + jsonString(element.table)
            + ",\"code\":" + text::jsonStringOrNull(element.code) + ",\"shortCode\":" + jsonString(element.shortCode)
            + ",\"name\":" + text::jsonStringOrNull(element.name) + ",\"element\":" + elementJson(element.element)
            + ",\"keptBy\":" + keptByJson(element.keptBy) + ",\"text\":" + jsonString(shortCodeLine(element)) + "}";
    }
    out += "],\"warnings\":[";
    for (std::size_t i = 0; i < summary.warnings.size(); ++i) {
        const Warning& warning = summary.warnings[i];
        out += (i ? "," : "") + std::string("{\"element\":") + elementJson(warning.element)
            + ",\"message\":" + jsonString(warning.message)
            + ",\"text\":" + jsonString(describeElement(warning.element) + " " + warning.message) + "}";
    }
    out += "],\"recovered\":" + text::jsonStringOrNull(summary.recovered);
    if (summary.backup)
        out += ",\"backup\":{\"id\":" + jsonString(summary.backup->id)
            + ",\"folder\":" + jsonString(pathText(summary.backup->folder)) + ",\"report\":"
            + (summary.backup->report.empty() ? std::string("null") : jsonString(pathText(summary.backup->report)))
            + ",\"undo\":" + jsonString(undoCommand(*summary.backup)) + "}";
    return out + "}\n";
}

} // namespace quelvane::intake

#include "common/text/Json.h"
#include "delivery/Delivery.h"
#include "delivery/PathText.h"
#include "workfolder/BackupManifest.h"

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
    if (entry.rows > static_cast<int>(entry.firstKeys.size()))
        list += ", …";
    return list;
}

} // namespace

std::string timetableCopyJson(const TimetableCopy& copy)
{
    return "{\"id\":" + text::jsonString(copy.id)
        + ",\"time\":" + text::jsonString(workfolder::isoUtcTime(copy.createdMs)) + ",\"file\":"
        + text::jsonString(pathText(copy.file())) + ",\"document\":" + text::jsonString(pathText(copy.document))
        + ",\"sha256\":" + text::jsonString(copy.sha256) + ",\"size\":" + std::to_string(copy.size) + "}";
}

std::string describe(const DeliverySummary& summary)
{
    std::string text = summary.recovered.empty() ? std::string() : summary.recovered + "\n";
    text += "Actividades escritas: " + std::to_string(summary.lessons + summary.tasks) + " ("
        + std::to_string(summary.lessons) + " clases y " + std::to_string(summary.tasks) + " tareas).\n";
    int passedOver = 0;
    for (const PassedOver& entry : summary.passedOver)
        passedOver += entry.rows;
    if (passedOver == 0) {
        text += "Filas de SOLUC sin actividad: ninguna.\n";
    } else {
        text += "Filas de SOLUC sin actividad: " + std::to_string(passedOver) + ".\n";
        for (const PassedOver& entry : summary.passedOver) {
            if (entry.rows > 0)
                text += "  " + entry.reason + ": " + std::to_string(entry.rows) + " (" + keyList(entry) + ")\n";
        }
    }
    text += "Documento de horario: " + pathText(summary.outputFile) + "\n";
    if (const auto& kept = summary.previousKept) {
        text += "El documento de horario anterior se ha guardado en la copia " + kept->id + " ("
            + pathText(kept->file()) + "); para volver a él: quelvane-cli restore-timetable " + kept->id + "\n";
    }
    for (const std::string& warning : summary.warnings)
        text += "Aviso: " + warning + "\n";
    return text;
}

std::string toJson(const DeliverySummary& summary)
{
    std::string json = "{\"outputFile\":";
    json += text::jsonString(pathText(summary.outputFile));
    json += ",\"lessons\":" + std::to_string(summary.lessons);
    json += ",\"tasks\":" + std::to_string(summary.tasks);
    json += ",\"passedOver\":[";
    bool firstEntry = true;
    for (const PassedOver& entry : summary.passedOver) {
        json += firstEntry ? "" : ",";
        firstEntry = false;
        json += "{\"id\":";
        json += text::jsonString(entry.id);
        json += ",\"reason\":";
        json += text::jsonString(entry.reason);
        json += ",\"rows\":" + std::to_string(entry.rows) + ",\"firstKeys\":[";
        for (std::size_t i = 0; i < entry.firstKeys.size(); ++i) {
            json += i == 0 ? "" : ",";
            json += text::jsonString(entry.firstKeys[i]);
        }
        json += "]}";
    }
    json += "],\"previousTimetable\":";
    json += summary.previousKept ? timetableCopyJson(*summary.previousKept) : std::string("null");
    json += ",\"centreWarnings\":[";
    for (std::size_t i = 0; i < summary.warnings.size(); ++i)
        json += (i == 0 ? "" : ",") + text::jsonString(summary.warnings[i]);
    json += "],\"recovered\":" + text::jsonStringOrNull(summary.recovered) + "}";
    return json;
}

} // namespace quelvane::delivery

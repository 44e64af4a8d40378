#pragma once

#include "delivery/TimetableCopies.h"
#include "store/Store.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The delivery run: writes the timetable document from SOLUC and the working tables. The
// window and the command line both call runDelivery and show the same summary.
namespace quelvane::delivery {

// Rows of SOLUC that gave no element, for one reason.
struct PassedOver {
    std::string id; // stable name for scripts: "notPlaced", "groupNotFound", ...
    std::string reason; // "no colocada", "grupo no encontrado", ...
    int rows = 0;
    // The first few rows' keys as ASIG/CODGRUPO/DIA/HORA, UTF-8.
    std::vector<std::string> firstKeys;
};

struct DeliverySummary {
    std::filesystem::path outputFile;
    int lessons = 0;
    int tasks = 0;
    // Always the four reasons, in the order of the checks: not placed, group, subject, slot.
    std::vector<PassedOver> passedOver;
    // The timetable document that this one replaced, kept in the backup store; none when there
    // was none.
    std::optional<TimetableCopy> previousKept;
    // What the user should check besides the rows: a centre document other than the one the
    // tables were loaded from, of the same centre. One Spanish sentence each.
    std::vector<std::string> warnings;
    // What became of a swap of tables that an earlier intake or restore left half done, finished
    // or undone before the tables were read; a Spanish sentence, empty when there was none.
    std::string recovered;
};

// "ResultadoVortimo" followed by the document's file name, in the document's folder.
std::filesystem::path outputPathFor(const std::filesystem::path& centreDocument);

// Throws quelvane::MissingInput when the centre document or SOLUC.DBF does not exist, and
// quelvane::Error for every other failure, a centre document of another centre than the tables
// included; the output file is then as it was before. An output file that is replaced is kept
// in the store first (its timetables). The working folder is shared with
// other deliveries but not with an intake or a restore: one under way stops the delivery at once
// (workfolder::FolderBusy). The timetable document is written by one run at a time: another
// delivery of it, or a copy of it being put back, stops this one at once (TimetableBusy).
DeliverySummary runDelivery(const store::Store& store, const std::filesystem::path& centreDocument,
                            const std::filesystem::path& workingFolder, std::time_t now);

// Throws quelvane::Error when SOLUC held placed rows and none of them became an actividad,
// giving the first reasons: such a document would be an empty timetable.
void requireSomeActivity(const DeliverySummary& summary);

std::string describe(const DeliverySummary& summary);
std::string toJson(const DeliverySummary& summary);
// {"id":...,"time":...,"file":...,"document":...,"sha256":...,"size":...}
std::string timetableCopyJson(const TimetableCopy& copy);

} // namespace quelvane::delivery

/*
 * Supplies the example centre document's path and renders a working folder's tables as text, so
 * that two runs can be compared by string equality.
 */
#include "RobustnessSupport.h"

#include "common/dbase/Table.h"
#include "common/text/Text.h"

#include <algorithm>

namespace quelvane::robustness {

namespace fs = std::filesystem;

fs::path exampleDocument()
{
    return fs::path(QUELVANE_EXAMPLES) / "centro-ejemplo.xml";
}

// Only files with the exact extension ".DBF" count; leftOut is matched against the stem, so
// {"SOLUC"} skips SOLUC.DBF.
std::string dumpTables(const fs::path& folder, const std::vector<std::string>& leftOut)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".DBF"
            && std::find(leftOut.begin(), leftOut.end(), entry.path().stem().string()) == leftOut.end())
            files.push_back(entry.path());
    // Sorting makes the text independent of the order in which the directory is listed.
    std::sort(files.begin(), files.end());
    std::string out;
    for (const fs::path& file : files) {
        dbase::Table table = dbase::Table::open(file);
        out += table.name() + "\n";
        for (table.first(); !table.eof(); table.next()) {
            for (const dbase::FieldDef& field : table.fields())
                out += field.name + "=" + text::toUtf8(table.text(field.name)) + "|";
            out += "\n";
        }
        table.close();
    }
    return out;
}

} // namespace quelvane::robustness

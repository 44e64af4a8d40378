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

std::string dumpTables(const fs::path& folder, const std::vector<std::string>& leftOut)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".DBF"
            && std::find(leftOut.begin(), leftOut.end(), entry.path().stem().string()) == leftOut.end())
            files.push_back(entry.path());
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

bool validUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else
            return false;
        if (i + length > text.size())
            return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

} // namespace quelvane::robustness

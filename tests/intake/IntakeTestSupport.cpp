/*
 * Helpers shared by the intake tests. They write documents into the documents folder, run an
 * intake whose backup goes to a store that is thrown away, and turn a failure into its message.
 * They also wrap a body in a <Centro> document, set up a loader context over a parsed document,
 * and read a table's column or whole contents as UTF-8 text for comparisons.
 */
#include "IntakeTestSupport.h"

#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/platform/Files.h"
#include "common/text/Text.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quelvane::intake::testsupport {

namespace fs = std::filesystem;

fs::path DocumentsAndWorkingFolder::document(const std::string& name, const std::string& text)
{
    // Writing under an existing name replaces that document, and the same path is returned for the
    // intake calls.
    writeFile(documents.path() / name, text);
    return documents.path() / name;
}

void intakeElsewhere(const fs::path& document, const fs::path& workingFolder)
{
    // The store lives only during this intake, so the backup it makes goes to a folder that is
    // deleted afterwards.
    const OwnBackupStore thrownAway;
    runIntake(store::Store::ofUser(), document, workingFolder);
}

std::optional<std::string> errorOf(const std::function<void()>& run)
{
    // MissingInput is caught first and given a prefix, so tests can tell it apart from other
    // errors. Any other exception passes through, and a run that returns gives nullopt.
    try {
        run();
    } catch (const MissingInput& error) {
        return "MissingInput: " + std::string(error.what());
    } catch (const Error& error) {
        return error.what();
    }
    return std::nullopt;
}

std::string centre(std::string_view body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro>" + std::string(body) + "</Centro>\n";
}

LoaderRun::LoaderRun(std::string_view documentText)
    : document(xml::Document::parse(documentText, "prueba.xml"))
    , context(document, folder.path(), summary)
{
}

std::vector<std::string> column(const fs::path& folder, std::string_view table, std::string_view field)
{
    std::vector<std::string> values;
    dbase::Table opened = dbase::Table::open(dbase::tableFile(folder, table));
    for (opened.first(); !opened.eof(); opened.next())
        values.push_back(text::toUtf8(opened.text(field)));
    opened.close();
    return values;
}

std::string dumpTable(const fs::path& dbfFile)
{
    dbase::Table table = dbase::Table::open(dbfFile);
    std::string out;
    for (const dbase::FieldDef& field : table.fields()) {
        // The header holds each field's name, type letter and width, such as "COD C10", separated
        // by ", ". Each row that follows holds NAME=value pairs separated by "|".
        out += (out.empty() ? "" : ", ") + field.name + " " + static_cast<char>(field.type)
            + std::to_string(field.width);
    }
    out += "\n";
    for (table.first(); !table.eof(); table.next()) {
        std::string row;
        for (const dbase::FieldDef& field : table.fields())
            row += (row.empty() ? "" : "|") + field.name + "=" + text::toUtf8(table.text(field.name));
        out += row + "\n";
    }
    table.close();
    return out;
}

} // namespace quelvane::intake::testsupport

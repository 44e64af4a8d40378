/*
 * Lists the table and index file names, with upper-case extensions, that intake swaps and builds,
 * and rejects a working folder that platform code finds a problem with.
 */
#include "workfolder/WorkingFiles.h"

#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/platform/MissingInputText.h"

namespace quelvane::workfolder {

std::vector<std::string> intakeFileNames()
{
    std::vector<std::string> names;
    for (std::string_view table : tables::builtTables) {
        names.push_back(std::string(table) + ".DBF");
        names.push_back(std::string(table) + ".MDX");
    }
    // CURSOST is not in builtFileNames, so a swap of these names removes it without a replacement.
    names.push_back(std::string(tables::CURSOST) + ".DBF");
    names.push_back(std::string(tables::CURSOST) + ".MDX");
    return names;
}

std::vector<std::string> builtFileNames()
{
    std::vector<std::string> names;
    for (std::string_view table : tables::builtTables)
        names.push_back(std::string(table) + ".DBF");
    // Of the index files, only COUNTSES's is counted as built.
    names.push_back(std::string(tables::COUNTSES) + ".MDX");
    return names;
}

void requireWorkingFolder(const std::filesystem::path& workingFolder)
{
    if (const auto problem = platform::workingFolderProblem(workingFolder))
        throw Error(*problem, Remedy::ChooseWorkingFolder);
}

} // namespace quelvane::workfolder

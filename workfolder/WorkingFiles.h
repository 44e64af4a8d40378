#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The working folder as the runs that replace its files see it.
namespace quelvane::workfolder {

// Every file that intake replaces or removes, and so every file that a backup may hold and a
// restore put back, in upper case: the tables an intake builds and their index files, and
// CURSOST, which is derived from the groups and would contradict the new ones, so it goes
// without a replacement.
std::vector<std::string> intakeFileNames();

// Throws when the working folder is not there.
void requireWorkingFolder(const std::filesystem::path& workingFolder);

} // namespace quelvane::workfolder

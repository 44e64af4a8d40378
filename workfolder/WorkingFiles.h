#pragma once

#include "common/Error.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

// The working folder as the runs that replace its files see it.
namespace quelvane::workfolder {

// Every file that intake replaces or removes, and so every file that a backup may hold and a
// restore put back, in upper case: the tables an intake builds and their index files, and
// CURSOST, which is derived from the groups and would contradict the new ones, so it goes
// without a replacement.
std::vector<std::string> intakeFileNames();
// The files among those that every intake builds: its tables, and the index that COUNTSES has.
std::vector<std::string> builtFileNames();

// Throws when the working folder is not there.
void requireWorkingFolder(const std::filesystem::path& workingFolder);

// How messages name a file that a run builds in its staging folder: the working folder's file
// that it is to replace, followed by this.
inline constexpr std::string_view newFileMark = " (nuevo)";

// Runs `work`; a plain quelvane::Error from it goes on as a sentence of its own, followed by
// `after` (what the failure left of the working folder) unless that is empty. Errors of other
// kinds carry texts of their own and go on as they are.
template <class Work> decltype(auto) endingWith(std::string_view after, Work&& work)
{
    try {
        return work();
    } catch (const Error& error) {
        if (typeid(error) != typeid(Error))
            throw;
        std::string message = error.what();
        if (!message.ends_with('.'))
            message += '.';
        throw Error(after.empty() ? message : message + " " + std::string(after));
    }
}

} // namespace quelvane::workfolder

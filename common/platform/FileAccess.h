#pragma once

#include <filesystem>

// What this user may do to a file or a folder, asked before a write so that a refusal can name
// its cause and the next step instead of the system's bare "access denied". One source per
// system (FileAccessPosix.cpp, FileAccessWindows.cpp). None of them throws: a question that
// cannot be answered comes out as "may not".
namespace quelvane::platform {

// The file is there and marked so that nobody changes it: no write permission for its owner
// (POSIX), the read-only attribute (Windows).
bool isReadOnlyFile(const std::filesystem::path& file) noexcept;

// This user may open the existing file for writing: it is neither marked read-only nor denied by
// its permissions.
bool canWriteFile(const std::filesystem::path& file) noexcept;

// This user may make a new file in the folder.
bool canCreateFileIn(const std::filesystem::path& folder) noexcept;

} // namespace quelvane::platform

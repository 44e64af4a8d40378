#pragma once

#include "common/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The result report the host reads when the window closes: Transformado in section
// Transformadores of Vortimo.ini. The host and its users keep their own settings in the same
// file, so the report edits one line and leaves every other byte as it was.
namespace quelvane::report {

inline constexpr std::string_view reportFileName = "Vortimo.ini";
inline constexpr std::string_view reportSection = "Transformadores";
inline constexpr std::string_view reportKey = "Transformado";

// What the host reads, written as the decimal number it stands for.
enum class HostResult : std::int32_t {
    InputMissing = -1, // a run's input file was not there
    NothingDone = 0, // no run, or one that stopped on an error
    Done = 1, // a run finished
};

// An INI file whose text the editor cannot take apart without damaging it. The text says why,
// as a phrase to follow "the file X: ", without naming the file.
class IniNotUnderstood : public Error {
public:
    using Error::Error;
};

// The bytes of an INI file with `key` set to `value` in `section`. Section and key are found
// ignoring letter case (first occurrence, as the Windows profile functions read them); an
// existing key keeps its spelling, its place and whatever stands before its value; a missing
// key goes after the last entry of its section (or its header); a missing section goes at the
// end. A line ends with CR LF, LF or a CR alone; new lines take the ending of the file's first
// line, CR LF for a file that has none yet. A file with a UTF-16 byte order mark is edited in
// UTF-16 of its byte order; any other is edited byte for byte (8-bit or UTF-8). Throws
// IniNotUnderstood for text it could only damage: UTF-32, NUL characters, half a UTF-16 unit.
std::string setIniValue(std::string_view ini, std::string_view section, std::string_view key, std::string_view value);

// Where the report goes: the file the host reads, and whether that is a copy in the user's
// VirtualStore, whose folders are made when missing and which, when new, starts as the bytes of
// `seed` (none: empty), as Windows starts it.
struct ReportFile {
    std::filesystem::path file;
    bool virtualCopy = false;
    std::optional<std::filesystem::path> seed;
};

// Writes the result into the file, creating it (and the folders of a new copy) if needed,
// through a write aside and rename so that the host never reads half a file. A file whose value
// is already the result is left alone. Throws quelvane::Error naming the file and what to do: a
// folder in its place, a read-only file, a folder this user may not write in, text it cannot
// edit.
void writeResultReport(const ReportFile& place, HostResult result);

// The same into <folder>/Vortimo.ini.
void writeResultReport(const std::filesystem::path& folder, HostResult result);

} // namespace quelvane::report

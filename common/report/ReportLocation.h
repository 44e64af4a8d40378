#pragma once

#include "common/platform/VirtualStore.h"
#include "common/report/ResultReport.h"

#include <cstdint>
#include <filesystem>

// Which Vortimo.ini the host will read. A host redirected by Windows (VirtualStore.h) reads the
// VirtualStore copy of its file whenever there is one, and makes one at its first write that
// the real file refuses; the report goes where the host will look.
namespace quelvane::report {

// What is known when the report is about to be written.
struct ReportFacts {
    platform::Redirection redirection = platform::Redirection::Unknown; // the host's
    bool virtualCopyExists = false;
    bool realFileExists = false;
    bool realFileWritable = false; // this user may write the real file (false when it is missing)
    bool realFolderWritable = false; // this user may make files beside it (a write aside needs to)
};

enum class ReportTarget { RealFile, VirtualStoreCopy };

struct ReportDecision {
    ReportTarget target = ReportTarget::RealFile;
    // The VirtualStore copy is new and starts as the real file's bytes, as Windows starts it.
    bool seedFromReal = false;

    bool operator==(const ReportDecision&) const = default;
};

// Without redirection, or when nothing could be asked: the real file, as ever. With it: the
// VirtualStore copy when there is one; else the real file when it can be replaced; else a new
// VirtualStore copy, from the real file when there is one, empty otherwise.
ReportDecision decideReportFile(const ReportFacts& facts);

// The file for `folder`'s Vortimo.ini, given the host's redirection and the user's VirtualStore
// (none: the real file), the facts read from the disk.
ReportFile locateResultReport(const std::filesystem::path& folder, platform::Redirection redirection,
                              const std::optional<std::filesystem::path>& virtualStore);

// The same for the host that owns `hostWindow`, asking the system; a folder outside the
// system's protected folders has no VirtualStore copy.
ReportFile locateResultReport(const std::filesystem::path& folder, std::uint32_t hostWindow);

} // namespace quelvane::report

/*
 * Chooses the Vortimo.ini file to write. decideReportFile is a pure rule over ReportFacts. The
 * three-argument locateResultReport reads those facts from the disk and turns the decision into a
 * ReportFile. The window overload asks the system for the host's redirection, and for the
 * VirtualStore only when the folder is a protected one.
 */
#include "common/report/ReportLocation.h"

#include "common/platform/FileAccess.h"

#include <system_error>

namespace quelvane::report {

namespace fs = std::filesystem;

ReportDecision decideReportFile(const ReportFacts& facts)
{
    // Unknown is treated like Off: without proof of redirection the real file is used.
    if (facts.redirection != platform::Redirection::On)
        return {ReportTarget::RealFile, false};
    // An existing copy always wins, since the redirected host reads it instead of the real file.
    if (facts.virtualCopyExists)
        return {ReportTarget::VirtualStoreCopy, false};
    // Example: a missing file in a writable folder can be replaced; an existing read-only file
    // cannot, even in a writable folder.
    const bool realReplaceable = facts.realFolderWritable && (!facts.realFileExists || facts.realFileWritable);
    if (realReplaceable)
        return {ReportTarget::RealFile, false};
    // A new copy starts from the real file only when that file exists; otherwise it starts empty.
    return {ReportTarget::VirtualStoreCopy, facts.realFileExists};
}

ReportFile locateResultReport(const fs::path& folder, platform::Redirection redirection,
                              const std::optional<fs::path>& virtualStore)
{
    const fs::path real = folder / reportFileName;
    // No redirection, or no store given: the real file, with no seed.
    if (redirection != platform::Redirection::On || !virtualStore)
        return {real, false, std::nullopt};
    const std::optional<fs::path> copy = platform::virtualStoreCopy(*virtualStore, real);
    // A relative or network path has no VirtualStore copy.
    if (!copy)
        return {real, false, std::nullopt};

    std::error_code error;
    ReportFacts facts;
    facts.redirection = redirection;
    // Anything in the copy's place counts: the host would read it, or fail to, rather than the real file.
    facts.virtualCopyExists = fs::exists(*copy, error);
    facts.realFileExists = fs::exists(real, error);
    // canWriteFile is asked only for an existing file, keeping the field false when the file is
    // missing.
    facts.realFileWritable = facts.realFileExists && platform::canWriteFile(real);
    facts.realFolderWritable = platform::canCreateFileIn(folder);
    const ReportDecision decision = decideReportFile(facts);
    if (decision.target == ReportTarget::RealFile)
        return {real, false, std::nullopt};
    // The copy with a true flag, and the real path as seed only when the decision asks for one.
    return {*copy, true, decision.seedFromReal ? std::optional<fs::path>(real) : std::nullopt};
}

ReportFile locateResultReport(const fs::path& folder, std::uint32_t hostWindow)
{
    const platform::Redirection redirection = platform::fileRedirectionOf(hostWindow);
    // Outside the protected folders the host's writes go where they are made, or nowhere.
    const bool redirected = redirection == platform::Redirection::On && platform::isRedirectedLocation(folder);
    // A missing store makes the call above return the real file.
    return locateResultReport(folder, redirection, redirected ? platform::virtualStoreFolder() : std::nullopt);
}

} // namespace quelvane::report

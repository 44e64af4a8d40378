#pragma once

#include "common/platform/ShownFolder.h"
#include "common/xml/Document.h"
#include "intake/Intake.h"
#include "workfolder/SwapRecord.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The steps that the real intake and its dry run share, so that the dry run shows exactly what
// the real one would do.
namespace quelvane::intake {

// The centre document, with everything that can be found wrong with it before any table is built.
// Throws MissingInput when there is no such file. `seen`, when given, is shown every piece of the
// file as it is read.
xml::Document loadCentreDocument(const std::filesystem::path& file,
                                 const std::function<void(std::string_view)>& seen = {});

// Runs the seven loaders, which create their tables in `folder`, and counts the rows. The tables
// are written but not yet flushed to disk: see flushTables. Messages name the tables as `folder`
// names its files.
IntakeSummary buildTables(const xml::Document& document, const platform::ShownFolder& folder);

// Flushes to disk every file that buildTables wrote in `folder`, as listed when it finished;
// throws when one of them is gone.
void flushTables(const platform::ShownFolder& folder, const std::vector<workfolder::StagedFile>& staged);

} // namespace quelvane::intake

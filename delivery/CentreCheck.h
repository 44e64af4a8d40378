#pragma once

#include "store/Store.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quelvane::delivery {

// Compares the centre document of a delivery with what the working folder's tables were last
// loaded from (intake's record in the backup store). Throws quelvane::Error when the document is
// of another centre: its header would go over lessons of groups and teachers it does not have.
// Returns the warnings for the summary otherwise: another document of the same centre, the same
// document changed since, or a record that cannot be read. Tables loaded elsewhere have no
// record, and nothing is checked. `centreDocumentSha256` is the digest of the bytes parsed, in
// lowercase hexadecimal, as intake records it. A store that is not known holds no record either.
std::vector<std::string> checkCentre(const store::Store& store, const std::filesystem::path& workingFolder,
                                     const std::filesystem::path& centreDocument, std::string_view codigo,
                                     std::string_view centreDocumentSha256);

} // namespace quelvane::delivery

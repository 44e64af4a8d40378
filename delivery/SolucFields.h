#pragma once

#include "common/dbase/SequentialTable.h"

#include <filesystem>

namespace quelvane::delivery {

// Refuses a SOLUC whose relied-on fields are of a kind that cannot hold what delivery reads from
// them (a memo, a logical, a date), naming the field and its type. Read as they are, every row
// of such a table would come out as not placed or not found, and the run would end as if the
// host had placed nothing.
void requireUsableSolucFields(const dbase::SequentialTable& soluc, const std::filesystem::path& file);

} // namespace quelvane::delivery

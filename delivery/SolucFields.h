#pragma once

#include "common/dbase/SequentialTable.h"

#include <filesystem>

namespace quelvane::delivery {

// Refuses a SOLUC whose relied-on fields are of a kind that cannot hold what delivery reads from
// them (a memo, a logical, a date) or of a kind this program cannot read (a type letter it does
// not know), naming the field and its type. Read as they are, every row of such a table would
// come out as not placed or not found, and the run would end as if the host had placed nothing.
// Settles the byte order of integer fields that their type leaves open, and refuses the table
// when their values do not tell it.
void requireUsableSolucFields(dbase::SequentialTable& soluc, const std::filesystem::path& file);

} // namespace quelvane::delivery

#pragma once

#include "common/centre/CentreKeys.h"
#include "common/dbase/Field.h"
#include "common/dbase/Table.h"
#include "intake/IntakeContext.h"

#include <string_view>
#include <vector>

// ASIGNOMT holds subjects and activity types alike; the two loaders differ only in the collection,
// the ESTAREA flag and what the subject variant of AsignarAbrev remembers of the code.
namespace quelvane::intake {

const std::vector<dbase::FieldDef>& asignomtFields();

// One row per element of the collection (subjects or activity types), in document order, for
// every element that AsignarAbrev let in; the others are listed in the summary.
void loadSubjectRows(dbase::Table& table, centre::Collection collection, std::string_view loader,
                     IntakeContext& context);

} // namespace quelvane::intake

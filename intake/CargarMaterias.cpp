/*
 * Creates ASIGNOMT with the subject fields, fills it with the document's subjects through the
 * shared row loader, and returns it without closing it.
 */
#include "common/WorkingTables.h"
#include "intake/IntakeContext.h"
#include "intake/LoaderFrame.h"
#include "intake/SubjectRows.h"

namespace quelvane::intake {

dbase::Table CargarMaterias(IntakeContext& context)
{
    dbase::Table table = createLoaderTable(context.folder, tables::ASIGNOMT, asignomtFields());
    loadSubjectRows(table, centre::Collection::Subjects, "CargarMaterias", context);
    return table;
}

} // namespace quelvane::intake

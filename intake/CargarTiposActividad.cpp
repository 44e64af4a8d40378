#include "intake/IntakeContext.h"
#include "intake/LoaderFrame.h"
#include "intake/SubjectRows.h"

namespace quelvane::intake {

// Appends to the ASIGNOMT that CargarMaterias has just created and handed on, still open.
void CargarTiposActividad(IntakeContext& context, dbase::Table& asignomt)
{
    loadSubjectRows(asignomt, centre::Collection::ActivityTypes, "CargarTiposActividad", context);
    closeLoaderTable(context, asignomt);
}

} // namespace quelvane::intake

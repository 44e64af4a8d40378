/*
 * Builds the AULAT table from the document's keyed rooms. The table is created with its five
 * fields, and each room becomes one row holding its key, name and code. The table is then closed
 * through the loader frame. Where a room's key differs from its code, a short-code note goes into
 * the context for the summary.
 */
#include "common/WorkingTables.h"
#include "intake/IntakeContext.h"
#include "intake/LoaderFrame.h"

namespace quelvane::intake {

namespace field = tables::field;

namespace {

// EDIFICIO and MAXALUM belong to the host: created empty, never written here.
const std::vector<dbase::FieldDef>& aulatFields()
{
    static const std::vector<dbase::FieldDef> fields {
        characterField(field::ABREV, 10), characterField(field::NOMBRE, 80),        characterField(field::EDIFICIO, 1),
        integerField(field::MAXALUM),     characterField(field::ABREV_GESTION, 20),
    };
    return fields;
}

} // namespace

void CargarAulas(IntakeContext& context)
{
    dbase::Table table = createLoaderTable(context.folder, tables::AULAT, aulatFields());
    // Field handles are looked up once and reused for every row.
    const dbase::Table::Field abrevField = table.field(field::ABREV);
    const dbase::Table::Field nombreField = table.field(field::NOMBRE);
    const dbase::Table::Field abrevGestionField = table.field(field::ABREV_GESTION);
    for (const centre::KeyedElement& room : context.keys.rooms) {
        table.append();
        table.setText(abrevField, room.key);
        table.setText(nombreField, room.name);
        table.setText(abrevGestionField, room.code);
        table.post();

        if (room.key != room.code)
            noteShortCode(context, tables::AULAT, describeKeyed(room, centre::Collection::Rooms), room.key,
                          describeHolder(context.keys, room));
    }
    closeLoaderTable(context, table);
}

} // namespace quelvane::intake

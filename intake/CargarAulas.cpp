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
    for (const centre::KeyedElement& room : context.keys.rooms) {
        table.append();
        table.setText(field::ABREV, room.key);
        table.setText(field::NOMBRE, room.name);
        table.setText(field::ABREV_GESTION, room.code);
        table.post();

        if (room.key != room.code)
            noteShortCode(context, tables::AULAT, describeKeyed(room, centre::Collection::Rooms), room.key,
                          describeHolder(context.keys, room));
    }
    closeLoaderTable(context, table);
}

} // namespace quelvane::intake

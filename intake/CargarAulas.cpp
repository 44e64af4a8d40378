#include "common/WorkingTables.h"
#include "common/text/Text.h"
#include "intake/AsignarAbrev.h"
#include "intake/IntakeContext.h"
#include "intake/LoaderFrame.h"

#include <string>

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
    const std::vector<xml::Element> rooms = context.DocXML.selectNodes("/Centro/Aulas/Aula");
    if (holdsData(rooms.size())) {
        const dbase::Table::Field abrevField = table.field(field::ABREV);
        const dbase::Table::Field nombreField = table.field(field::NOMBRE);
        const dbase::Table::Field abrevGestionField = table.field(field::ABREV_GESTION);
        UsedKeyList used;
        KeyOwners owners;
        for (const xml::Element& room : rooms) {
            const AttributeReader attribute(room);
            const std::string name = attribute("Denominacion");
            const std::string code = attribute("Codigo");
            // A room without a code is keyed by its name, as it stands (a blank in tenth place stays).
            const std::string source = code.empty() ? std::string(text::first(name, 10)) : code;

            const ElementRef self {"el aula", text::toUtf8(code), text::toUtf8(name), room.line()};
            const ElementRef keptBy = used.contains(source) ? owners.ownerOf(source) : ElementRef {};

            const std::string shortCode = AsignarAbrev(source, used, LongKeys::Shortened);
            owners.note(shortCode, self);
            table.append();
            table.setText(abrevField, shortCode);
            table.setText(nombreField, name);
            table.setText(abrevGestionField, code);
            table.post();

            if (shortCode != code)
                noteShortCode(context, tables::AULAT, self, shortCode, keptBy);
        }
    }
    closeLoaderTable(context, table);
}

} // namespace quelvane::intake

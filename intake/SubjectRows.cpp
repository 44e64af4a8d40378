/*
 * Writes ASIGNOMT rows for subjects or activity types from the keys that the context already gave
 * out. Each element whose key was taken is recorded in the summary's left-out list. Each element
 * stored under a key other than its code is recorded as a short code. Subject rows also fill the
 * context's subjectShortCodes.
 */
#include "intake/SubjectRows.h"

#include "common/WorkingTables.h"
#include "common/text/Text.h"
#include "intake/LoaderFrame.h"

namespace quelvane::intake {

namespace field = tables::field;

const std::vector<dbase::FieldDef>& asignomtFields()
{
    // Built once, on the first call; the order here is the column order of the table. CODTAREA is
    // declared but loadSubjectRows does not write it.
    static const std::vector<dbase::FieldDef> fields {
        characterField(field::COD, 10),    characterField(field::CODLARGO, 10),
        characterField(field::NOMBRE, 80), characterField(field::CODTAREA, 12),
        logicalField(field::ESTAREA),      characterField(field::ABREV_GESTION, 10),
    };
    return fields;
}

void loadSubjectRows(dbase::Table& table, centre::Collection collection, std::string_view loader,
                     IntakeContext& context)
{
    const bool tasks = collection == centre::Collection::ActivityTypes;
    // The field handles are looked up once, before the loop, so each row is set by handle rather
    // than by name.
    const dbase::Table::Field codField = table.field(field::COD);
    const dbase::Table::Field codlargoField = table.field(field::CODLARGO);
    const dbase::Table::Field nombreField = table.field(field::NOMBRE);
    const dbase::Table::Field estareaField = table.field(field::ESTAREA);
    const dbase::Table::Field abrevGestionField = table.field(field::ABREV_GESTION);
    for (const centre::KeyedElement& element : context.keys.of(collection)) {
        const ElementRef self = describeKeyed(element, collection);
        const ElementRef keptBy = describeHolder(context.keys, element);
        if (!element.loaded) {
            const std::string taken = text::toUtf8(element.key);
            std::string reason = taken == self.code ? std::string("el código ya es de ")
                                                    : "su código abreviado «" + taken + "» ya es de ";
            // The holder's kind is named only when it belongs to another collection. With no
            // holder, kind and name are empty, and the text falls back to "otro elemento".
            reason += keptBy.kind != self.kind && !keptBy.kind.empty() ? keptBy.kind + " " : std::string();
            reason += keptBy.name.empty() ? (keptBy.code.empty() ? std::string("otro elemento") : keptBy.code)
                                          : keptBy.name;
            if (keptBy.line > 0)
                reason += ", línea " + std::to_string(keptBy.line);
            context.summary.leftOut.push_back({std::string(loader), self.code, reason, self, keptBy});
            continue;
        }

        table.append();
        table.setText(codField, element.key);
        table.setText(codlargoField, element.code);
        table.setText(nombreField, element.name);
        // ESTAREA is true only for activity types.
        table.setLogical(estareaField, tasks);
        // CODLARGO and ABREV_GESTION keep the full code; COD gets the key that was given out.
        table.setText(abrevGestionField, element.code);
        table.post();

        // try_emplace keeps the first subject row for each code, so a later row never replaces it.
        // Activity types never enter the map.
        if (!tasks)
            context.subjectShortCodes.try_emplace(element.code, element.key);
        // keptBy is empty here unless the key is a numbered one whose code another element holds.
        if (element.key != element.code)
            context.summary.shortCodes.push_back(
                {std::string(tables::ASIGNOMT), self.code, text::toUtf8(element.key), self.name, self, keptBy});
    }
}

} // namespace quelvane::intake

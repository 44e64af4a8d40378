#include "intake/SubjectRows.h"

#include "common/WorkingTables.h"
#include "common/text/Text.h"
#include "intake/LoaderFrame.h"

namespace quelvane::intake {

namespace field = tables::field;

const std::vector<dbase::FieldDef>& asignomtFields()
{
    static const std::vector<dbase::FieldDef> fields {
        characterField(field::COD, 10),    characterField(field::CODLARGO, 10),
        characterField(field::NOMBRE, 80), characterField(field::CODTAREA, 12),
        logicalField(field::ESTAREA),      characterField(field::ABREV_GESTION, 10),
    };
    return fields;
}

namespace {

// A subject whose code was met before gets its prefix as key: the element that has the code.
ElementRef shortKeyOwner(const IntakeContext& context, const std::string& code, const std::string& key)
{
    if (key == shortenedKey(code))
        return {};
    const auto owner = context.subjectKeyOwners.find(shortenedKey(code));
    return owner != context.subjectKeyOwners.end() ? owner->second : ElementRef {};
}

} // namespace

void loadSubjectRows(dbase::Table& table, const std::vector<xml::Element>& elements, SubjectKind kind,
                     std::string_view loader, IntakeContext& context)
{
    if (!holdsData(elements.size()))
        return;
    const dbase::Table::Field codField = table.field(field::COD);
    const dbase::Table::Field codLargoField = table.field(field::CODLARGO);
    const dbase::Table::Field nombreField = table.field(field::NOMBRE);
    const dbase::Table::Field esTareaField = table.field(field::ESTAREA);
    const dbase::Table::Field abrevGestionField = table.field(field::ABREV_GESTION);
    for (const xml::Element& element : elements) {
        const AttributeReader attribute(element);
        const std::string code = attribute("Codigo");
        const std::string name = attribute("Denominacion");

        const ElementRef self {kind == SubjectKind::Subject ? "la materia" : "el tipo de actividad", text::toUtf8(code),
                               text::toUtf8(name), element.line()};

        const SubjectShortCode shortCode = AsignarAbrev(code, kind, context.ListaAbrev, context.ListaCodigos);
        if (!shortCode.code) {
            const auto owner = context.subjectKeyOwners.find(shortCode.takenCode);
            const ElementRef keptBy = owner != context.subjectKeyOwners.end() ? owner->second : ElementRef {};
            const std::string taken = text::toUtf8(shortCode.takenCode);
            std::string reason = taken == self.code ? std::string("el código ya es de ")
                                                    : "su código abreviado «" + taken + "» ya es de ";
            reason += keptBy.kind != self.kind && !keptBy.kind.empty() ? keptBy.kind + " " : std::string();
            reason += keptBy.name.empty() ? (keptBy.code.empty() ? std::string("otro elemento") : keptBy.code)
                                          : keptBy.name;
            if (keptBy.line > 0)
                reason += ", línea " + std::to_string(keptBy.line);
            context.summary.leftOut.push_back({std::string(loader), self.code, reason, self, keptBy});
            continue;
        }
        context.subjectKeyOwners.try_emplace(*shortCode.code, self);

        table.append();
        table.setText(codField, *shortCode.code);
        table.setText(codLargoField, code);
        table.setText(nombreField, name);
        table.setLogical(esTareaField, kind == SubjectKind::ActivityType);
        table.setText(abrevGestionField, code);
        table.post();

        if (kind == SubjectKind::Subject)
            context.subjectShortCodes.try_emplace(code, *shortCode.code);
        if (*shortCode.code != code)
            context.summary.shortCodes.push_back({std::string(tables::ASIGNOMT), self.code,
                                                  text::toUtf8(*shortCode.code), self.name, self,
                                                  shortKeyOwner(context, code, *shortCode.code)});
    }
}

} // namespace quelvane::intake

#include "common/WorkingTables.h"
#include "common/text/Text.h"
#include "intake/AsignarAbrev.h"
#include "intake/IntakeContext.h"
#include "intake/LoaderFrame.h"

#include <string>
#include <unordered_map>

namespace quelvane::intake {

namespace field = tables::field;

namespace {

const std::vector<dbase::FieldDef>& proftFields()
{
    static const std::vector<dbase::FieldDef> fields {
        characterField(field::ABREV, 10),
        characterField(field::NOMBRE, 80),
        characterField(field::DEPART, 40),
    };
    return fields;
}

// Department code to the name of the first department in document order that carries it.
struct Departments {
    std::unordered_map<std::string, std::string> names;
    std::size_t listed = 0; // elements of the list, whether it is used or not
};

Departments departmentNames(const xml::Document& document)
{
    Departments found;
    std::unordered_map<std::string, std::string>& names = found.names;
    const std::vector<xml::Element> departments = document.selectNodes("/Centro/Departamentos/Departamento");
    found.listed = departments.size();
    if (!holdsData(departments.size()))
        return found;
    for (const xml::Element& department : departments) {
        const AttributeReader attribute(department);
        names.try_emplace(attribute("Codigo"), attribute("Denominacion"));
    }
    return found;
}

} // namespace

void CargarProfesores(IntakeContext& context)
{
    dbase::Table table = createLoaderTable(context.folder, tables::PROFT, proftFields());
    const std::vector<xml::Element> teachers = context.DocXML.selectNodes("/Centro/Profesores/Profesor");
    if (holdsData(teachers.size())) {
        const auto departments = departmentNames(context.DocXML);
        const dbase::Table::Field abrevField = table.field(field::ABREV);
        const dbase::Table::Field nombreField = table.field(field::NOMBRE);
        const dbase::Table::Field departField = table.field(field::DEPART);
        UsedKeyList used;
        KeyOwners owners;
        for (const xml::Element& teacher : teachers) {
            const AttributeReader attribute(teacher);
            const std::string code = attribute("Codigo");
            const std::string fullName
                = attribute("Nombre") + ", " + attribute("Apellido1") + " " + attribute("Apellido2");
            const ElementRef self {"el profesor", text::toUtf8(code), text::toUtf8(text::trimControls(fullName)),
                                   teacher.line()};

            std::string department = attribute("CodigoDep");
            if (!department.empty()) {
                if (const auto found = departments.names.find(department); found != departments.names.end())
                    department = found->second;
                else
                    context.summary.warnings.push_back({self,
                                                        "tiene el departamento " + text::toUtf8(department) + ", que "
                                                            + notInList(departments.listed, "departamentos")
                                                            + "; se ha cargado con el código en lugar del nombre"});
            }
            const ElementRef keptBy = used.contains(code) ? owners.ownerOf(code) : ElementRef {};

            // Teachers' keys are not shortened: the list keeps the whole key and the table cuts it.
            const std::string shortCode = AsignarAbrev(code, used, LongKeys::Kept);
            table.append();
            table.setText(abrevField, shortCode);
            table.setText(nombreField, fullName);
            table.setText(departField, department);
            table.post();

            owners.note(shortCode, self);
            const std::string_view stored = text::first(shortCode, 10);
            if (stored != code)
                noteShortCode(context, tables::PROFT, self, stored, keptBy);
        }
    }
    closeLoaderTable(context, table);
}

} // namespace quelvane::intake

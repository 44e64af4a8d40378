/*
 * Builds the PROFT table from the teachers in context.keys.teachers. Each teacher gets one row
 * with its stored key, name and department. The department code in the teacher's CodigoDep
 * attribute is replaced by the name found under /Centro/Departamentos. A code missing from that
 * list is stored as it is, and a warning is added to the summary. When a stored key differs from
 * the teacher's code, noteShortCode records it. closeLoaderTable runs whether or not any teacher
 * was listed.
 */
#include "common/WorkingTables.h"
#include "common/text/Text.h"
#include "intake/IntakeContext.h"
#include "intake/LoaderFrame.h"

#include <string>
#include <unordered_map>

namespace quelvane::intake {

namespace field = tables::field;

namespace {

const std::vector<dbase::FieldDef>& proftFields()
{
    // A function-local static is built once on first use, so every call returns a reference to the
    // same vector.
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
    // listed is set before the holdsData check, so a warning can give the list's size even when
    // names was left empty.
    found.listed = departments.size();
    if (!holdsData(departments.size()))
        return found;
    for (const xml::Element& department : departments) {
        const AttributeReader attribute(department);
        // try_emplace leaves an existing entry untouched, which is how the first department with a
        // code keeps it.
        names.try_emplace(attribute("Codigo"), attribute("Denominacion"));
    }
    return found;
}

} // namespace

void CargarProfesores(IntakeContext& context)
{
    dbase::Table table = createLoaderTable(context.folder, tables::PROFT, proftFields());
    const std::vector<centre::KeyedElement>& teachers = context.keys.teachers;
    // The department list is read only when there is at least one teacher to look codes up for.
    if (!teachers.empty()) {
        const auto departments = departmentNames(context.document);
        const dbase::Table::Field abrevField = table.field(field::ABREV);
        const dbase::Table::Field nombreField = table.field(field::NOMBRE);
        const dbase::Table::Field departField = table.field(field::DEPART);
        for (const centre::KeyedElement& teacher : teachers) {
            // Made only for the summary's notes: most teachers have none.
            const auto self = [&teacher] { return describeKeyed(teacher, centre::Collection::Teachers); };

            std::string department = AttributeReader(teacher.element)("CodigoDep");
            // A teacher without CodigoDep is stored with an empty DEPART and no warning.
            if (!department.empty()) {
                if (const auto found = departments.names.find(department); found != departments.names.end())
                    department = found->second;
                else
                    context.summary.warnings.push_back({self(),
                                                        "tiene el departamento " + text::toUtf8(department) + ", que "
                                                            + notInList(departments.listed, "departamentos")
                                                            + "; se ha cargado con el código en lugar del nombre"});
            }

            // Each row is opened with append, filled, then committed with post, in that order.
            table.append();
            table.setText(abrevField, teacher.storedKey());
            table.setText(nombreField, teacher.name);
            table.setText(departField, department);
            table.post();

            // A stored key that differs from the code is noted against the teacher. describeHolder
            // gives the second description that noteShortCode receives.
            if (teacher.storedKey() != teacher.code)
                noteShortCode(context, tables::PROFT, self(), teacher.storedKey(),
                              describeHolder(context.keys, teacher));
        }
    }
    closeLoaderTable(context, table);
}

} // namespace quelvane::intake

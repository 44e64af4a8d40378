#include "common/WorkingTables.h"
#include "common/centre/CentreNames.h"
#include "common/text/Text.h"
#include "intake/IntakeContext.h"
#include "intake/LoaderFrame.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quelvane::intake {

namespace field = tables::field;

namespace {

const std::vector<dbase::FieldDef>& grupostFields()
{
    static const std::vector<dbase::FieldDef> fields {
        characterField(field::ABREV, 10), characterField(field::TURNO, 1),  characterField(field::NIVEL, 5),
        characterField(field::CURSO, 3),  characterField(field::GRUPO, 2),  characterField(field::DESCRIP, 80),
        characterField(field::MARCO, 1),  characterField(field::TUTOR, 10),
    };
    return fields;
}

// The ABREV values of the PROFT built earlier in this run, read as a locate compares them: whole
// value, letter case significant. Reading the table (rather than trusting the teachers loader's
// list) keeps the answer that of the table the host will see, keys cut to ten included.
std::unordered_set<std::string> teacherKeys(const platform::ShownFolder& folder)
{
    std::unordered_set<std::string> keys;
    dbase::Table teachers
        = dbase::Table::open(dbase::tableFile(folder.path(), tables::PROFT), platform::Flush::Now, folder);
    const dbase::Table::Field abrev = teachers.field(field::ABREV);
    for (teachers.first(); !teachers.eof(); teachers.next())
        keys.insert(teachers.text(abrev));
    teachers.close();
    return keys;
}

// Teaching code to the name of the first teaching in document order that carries it.
struct Teachings {
    std::unordered_map<std::string, std::string> names;
    std::size_t listed = 0; // elements of the list, whether it is used or not
};

Teachings teachingNames(const xml::Document& document)
{
    Teachings found;
    std::unordered_map<std::string, std::string>& names = found.names;
    const std::vector<xml::Element> teachings = document.selectNodes("/Centro/Ensenanzas/Ensenanza");
    found.listed = teachings.size();
    if (!holdsData(teachings.size()))
        return found;
    for (const xml::Element& teaching : teachings) {
        const AttributeReader attribute(teaching);
        names.try_emplace(attribute("Codigo"), attribute("Denominacion"));
    }
    return found;
}

} // namespace

void CargarGrupos(IntakeContext& context)
{
    dbase::deleteTableFiles(context.folder, tables::GRUPOST);
    // The host's course table is derived from the groups; it would contradict the new ones.
    dbase::deleteTableFiles(context.folder, tables::CURSOST);
    dbase::Table table = createLoaderTable(context.folder, tables::GRUPOST, grupostFields());
    const std::unordered_set<std::string> tutors = teacherKeys(context.folder);

    const std::vector<centre::KeyedElement>& groups = context.keys.groups;
    // A place for every group of the document: a lone group, which the single-element rule keeps
    // out of the keyed ones, has one too.
    context.groupShortCodes.assign(
        groups.empty() ? context.document.selectNodes(centre::path::groups).size() : groups.size(), std::string());
    if (!groups.empty()) {
        const auto teachings = teachingNames(context.document);
        const dbase::Table::Field abrevField = table.field(field::ABREV);
        const dbase::Table::Field turnoField = table.field(field::TURNO);
        const dbase::Table::Field nivelField = table.field(field::NIVEL);
        const dbase::Table::Field cursoField = table.field(field::CURSO);
        const dbase::Table::Field grupoField = table.field(field::GRUPO);
        const dbase::Table::Field descripField = table.field(field::DESCRIP);
        const dbase::Table::Field marcoField = table.field(field::MARCO);
        const dbase::Table::Field tutorField = table.field(field::TUTOR);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const centre::KeyedElement& group = groups[i];
            const AttributeReader attribute(group.element);
            const std::string teaching = attribute("CodigoEnsenanza");

            // Made only for the summary's notes: most groups have none.
            const auto self = [&group] { return describeKeyed(group, centre::Collection::Groups); };

            std::string tutor = attribute("CodigoTutor");
            if (!tutors.contains(tutor)) {
                if (!tutor.empty())
                    context.summary.warnings.push_back(
                        {self(),
                         "tiene como tutor a " + text::toUtf8(tutor)
                             + ", que no es ninguno de los profesores cargados; se ha cargado sin tutor"});
                tutor.clear();
            }

            std::string description = group.name;
            if (!teaching.empty()) {
                if (const auto found = teachings.names.find(teaching); found != teachings.names.end())
                    description = group.name + " (" + found->second + ")";
                else
                    context.summary.warnings.push_back({self(),
                                                        "tiene la enseñanza " + text::toUtf8(teaching) + ", que "
                                                            + notInList(teachings.listed, "enseñanzas")
                                                            + "; se ha cargado sin el nombre de la enseñanza"});
            }

            table.append();
            table.setText(abrevField, group.key);
            table.setText(turnoField, attribute("Turno"));
            table.setText(nivelField, teaching);
            table.setText(cursoField, attribute("Curso"));
            table.setText(grupoField, attribute("Letra"));
            table.setText(descripField, description);
            table.setText(marcoField, "0");
            table.setText(tutorField, tutor);
            table.post();

            context.groupShortCodes[i] = group.key;
            if (group.key != group.code)
                noteShortCode(context, tables::GRUPOST, self(), group.key, describeHolder(context.keys, group));
        }
    }
    closeLoaderTable(context, table);
}

} // namespace quelvane::intake

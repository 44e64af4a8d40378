#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/centre/CentreNames.h"
#include "common/text/Text.h"
#include "intake/IntakeContext.h"
#include "intake/LoaderFrame.h"
#include "intake/SessionRules.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace quelvane::intake {

namespace {

namespace field = tables::field;

std::vector<dbase::FieldDef> groupSubjectFields()
{
    return {characterField(field::CASIG, 10),       characterField(field::CPROF, 10), characterField(field::CGRUP, 10),
            characterField(field::CAULA, 10),       characterField(field::TURNO, 1),  characterField(field::NIVEL, 5),
            characterField(field::CURSO, 3),        characterField(field::GRUPO, 2),  doubleField(field::HORAS),
            characterField(field::SESIONES, 20),    characterField(field::NCONEX, 4), characterField(field::CTAREA, 10),
            characterField(field::ASIG_GESTION, 10)};
}

// The MateriaGrupo elements of one group, in document order.
template <typename Use> void forEachSubject(const xml::Element& group, Use use)
{
    for (xml::Element list = group.firstChild("MateriasGrupo"); !list.isNull();
         list = list.nextSibling("MateriasGrupo"))
        for (xml::Element subject = list.firstChild("MateriaGrupo"); !subject.isNull();
             subject = subject.nextSibling("MateriaGrupo"))
            use(subject);
}

// What the rows take from one "Horas". A centre uses a handful of distinct values: each is
// converted once.
struct WeeklyHours {
    float sessions = 0.0F;
    std::string pattern;
};

// One subject of a group, with a code, as its rows take it.
struct GroupSubject {
    std::string_view key; // CASIG
    std::uint32_t hours = 0; // its entry of SubjectsOfGroups::hours
};

// The subjects of the whole document, gone through once before any row is written: every "Horas"
// is converted, also where the subject code is blank, so that a bad one anywhere stops the run
// first. What the rows need of each subject is kept, so that a subject standing under several
// groups that share a code is read once, not once per row.
struct SubjectsOfGroups {
    std::vector<WeeklyHours> hours;
    // Each subject with a code, in document order; the subjects of group p start at
    // firstOfGroup[p].
    std::vector<GroupSubject> subjects;
    std::vector<std::size_t> firstOfGroup;
    // The keys of codes that are not those of loaded subjects, which have no short code to point
    // at: they stay where they are as more come.
    std::deque<std::string> ownKeys;
    // The positions of the groups that share each code, in document order: a subject stands
    // under every group that shares its group's code.
    std::unordered_map<std::string, std::vector<std::size_t>> groupsByCode;
    std::vector<const std::vector<std::size_t>*> sharingOf; // by group position
};

SubjectsOfGroups readSubjects(IntakeContext& context, const std::vector<xml::Element>& groups)
{
    SubjectsOfGroups subjects;
    std::unordered_map<std::string, std::uint32_t, IntakeContext::TextHash, std::equal_to<>> converted;
    std::string codeText;
    std::string horasText;
    subjects.firstOfGroup.reserve(groups.size() + 1);
    subjects.sharingOf.reserve(groups.size());
    for (std::size_t position = 0; position < groups.size(); ++position) {
        const std::string groupCode = AttributeReader(groups[position])("Codigo");
        std::vector<std::size_t>& sharing = subjects.groupsByCode[groupCode];
        sharing.push_back(position);
        // The map's values stay where they are as it grows.
        subjects.sharingOf.push_back(&sharing);
        subjects.firstOfGroup.push_back(subjects.subjects.size());
        forEachSubject(groups[position], [&](const xml::Element& element) {
            const AttributeReader attribute(element);
            const std::string_view code = attribute.view("Codigo", codeText);
            const std::string_view horas = attribute.view("Horas", horasText);
            // The keys that delivery finds the rows by: the short codes that intake gave out, where
            // the code itself was not usable as a key (too long, or taken).
            const auto shortCode
                = code.empty() ? context.subjectShortCodes.end() : context.subjectShortCodes.find(code);
            const bool known = shortCode != context.subjectShortCodes.end();
            if (!code.empty() && !known)
                context.summary.warnings.push_back(
                    {{"el grupo", text::toUtf8(groupCode), {}, element.line()},
                     "tiene la materia " + text::toUtf8(code)
                         + ", que no está entre las materias cargadas; su fila de ASIGT lleva ese código tal cual"});
            const auto subjectOf = [&](std::uint32_t hours) {
                return GroupSubject {known ? std::string_view(shortCode->second)
                                           : std::string_view(subjects.ownKeys.emplace_back(text::first(code, 10))),
                                     hours};
            };
            auto entry = converted.find(horas);
            if (entry == converted.end()) {
                try {
                    const float sessions = weeklySessions(horas, context.sessionLengths);
                    subjects.hours.push_back({sessions, sessionsPattern(sessions)});
                    entry = converted.emplace(std::string(horas), static_cast<std::uint32_t>(subjects.hours.size() - 1))
                                .first;
                } catch (const Error&) {
                    // Noted at every subject that has it, and the other values still read: the run
                    // stops after the loaders. The subject stands on an empty entry meanwhile.
                    context.valueErrors.push_back({element.line(), "Horas", text::toUtf8(horas),
                                                   "materia "
                                                       + (code.empty() ? std::string("sin código") : text::toUtf8(code))
                                                       + ", grupo " + text::toUtf8(groupCode),
                                                   "un número de horas con coma decimal, como 4,5"});
                    if (!code.empty()) {
                        subjects.subjects.push_back(subjectOf(static_cast<std::uint32_t>(subjects.hours.size())));
                        subjects.hours.push_back({});
                    }
                    return;
                }
            }
            if (!code.empty())
                subjects.subjects.push_back(subjectOf(entry->second));
        });
    }
    subjects.firstOfGroup.push_back(subjects.subjects.size());
    return subjects;
}

std::string groupKey(const IntakeContext& context, std::size_t position, const std::string& code)
{
    if (position < context.groupShortCodes.size() && !context.groupShortCodes[position].empty()) {
        return context.groupShortCodes[position];
    }
    return std::string(text::first(code, 10));
}

} // namespace

void CargarMateriasGrupo(IntakeContext& context)
{
    dbase::Table table = createLoaderTable(context.folder, tables::ASIGT, groupSubjectFields());
    const std::vector<xml::Element> groups = context.document.selectNodes(centre::path::groups);

    if (holdsData(groups.size())) {
        const SubjectsOfGroups subjects = readSubjects(context, groups);
        const auto subjectCount = [&subjects](std::size_t group) {
            return subjects.firstOfGroup[group + 1] - subjects.firstOfGroup[group];
        };
        // The row count lets the table take every row in place.
        std::size_t rows = 0;
        for (std::size_t position = 0; position < groups.size(); ++position)
            for (const std::size_t sharing : *subjects.sharingOf[position])
                rows += subjectCount(sharing);
        table.reserve(rows);
        const dbase::Table::Field casig = table.field(field::CASIG);
        const dbase::Table::Field cgrup = table.field(field::CGRUP);
        const dbase::Table::Field turnoField = table.field(field::TURNO);
        const dbase::Table::Field nivelField = table.field(field::NIVEL);
        const dbase::Table::Field cursoField = table.field(field::CURSO);
        const dbase::Table::Field grupo = table.field(field::GRUPO);
        const dbase::Table::Field horas = table.field(field::HORAS);
        const dbase::Table::Field sesiones = table.field(field::SESIONES);
        const dbase::Table::Field ctarea = table.field(field::CTAREA);
        const dbase::Table::Field asigGestion = table.field(field::ASIG_GESTION);

        for (std::size_t position = 0; position < groups.size(); ++position) {
            const std::vector<std::size_t>& sharing = *subjects.sharingOf[position];
            const bool hasSubjects = std::any_of(sharing.begin(), sharing.end(),
                                                 [&](std::size_t group) { return subjectCount(group) > 0; });
            if (!hasSubjects) {
                continue;
            }
            const AttributeReader attribute(groups[position]);
            const std::string code = attribute("Codigo");
            // Each time with the data of the group the row stands under.
            const std::string key = groupKey(context, position, code);
            const std::string turno = attribute("Turno");
            const std::string nivel = attribute("CodigoEnsenanza");
            const std::string curso = attribute("Curso");
            const std::string letra = attribute("Letra");
            // The rows under one group differ only in their subject: the first is made whole, each
            // next one from the one before.
            bool first = true;
            for (const std::size_t group : sharing) {
                for (std::size_t next = subjects.firstOfGroup[group]; next < subjects.firstOfGroup[group + 1]; ++next) {
                    const GroupSubject& subject = subjects.subjects[next];
                    const WeeklyHours& hours = subjects.hours[subject.hours];
                    if (first) {
                        table.append();
                        table.setText(cgrup, key);
                        table.setText(turnoField, turno);
                        table.setText(nivelField, nivel);
                        table.setText(cursoField, curso);
                        table.setText(grupo, letra);
                        table.setText(ctarea, "CCM");
                        table.setText(asigGestion, code);
                        first = false;
                    } else {
                        table.appendLikeLast();
                    }
                    table.setText(casig, subject.key);
                    table.setDouble(horas, hours.sessions);
                    table.setText(sesiones, hours.pattern);
                    table.post();
                }
            }
        }
    }

    closeLoaderTable(context, table);
}

} // namespace quelvane::intake

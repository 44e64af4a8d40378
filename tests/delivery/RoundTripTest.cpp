/*
 * Runs intake, a SOLUC fill and delivery end to end and checks that the delivered timetable uses
 * the codes of the input centre document. The first test drives the host's fill over the bundled
 * example and checks counts and codes against sets read from that document. The parametrized test
 * writes SOLUC rows directly under the keys intake gives out and compares the whole horario text.
 * Each test works in its own TempFolder and runs intake, then SOLUC, then delivery, in that order.
 */
#include "DeliveryTestSupport.h"
#include "common/WorkingTables.h"
#include "common/dbase/Table.h"
#include "common/xml/Document.h"
#include "delivery/Delivery.h"
#include "intake/Intake.h"
#include "tests/host/FillSoluc.h"

#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quelvane::deliverytest {
namespace {

namespace fs = std::filesystem;
namespace field = tables::field;

const fs::path dataFolder = fs::path(QUELVANE_TEST_DATA) / "delivery";

// Collects the Codigo attribute of each node at path; duplicates collapse in the set.
std::set<std::string> codesOf(const xml::Document& document, std::string_view path)
{
    std::set<std::string> codes;
    for (const xml::Element& element : document.selectNodes(path))
        codes.insert(element.attribute("Codigo"));
    return codes;
}

// Intake of the example, the host's timetable, delivery: every placed lesson comes back under
// the centre document's own codes, also where intake had to key a code differently.
TEST(RoundTrip, EveryPlacedLessonComesBackWithTheCentreDocumentsCodes)
{
    TempFolder folder;
    const fs::path document = folder.path() / "centro-ejemplo.xml";
    fs::copy_file(fs::path(QUELVANE_EXAMPLES) / "centro-ejemplo.xml", document);
    intake::runIntake(store::Store::ofUser(), document, folder.path());
    const testhost::FillReport filled = testhost::fillSoluc(folder.path());
    ASSERT_TRUE(filled.skipped.empty()) << "intake must key ASIGT as it keys ASIGNOMT and GRUPOST";

    int placedLessons = 0;
    int placedTasks = 0;
    {
        dbase::Table soluc = dbase::Table::open(dbase::tableFile(folder.path(), tables::SOLUC));
        for (soluc.first(); !soluc.eof(); soluc.next()) {
            // A DIA of 0 counts as not placed and is left out of both counts.
            if (soluc.integer(field::DIA) == 0)
                continue;
            // A row whose ASIG equals TAREA is a task, as the support code's task() builds them;
            // any other placed row is a lesson.
            ++(soluc.text(field::ASIG) == soluc.text(field::TAREA) ? placedTasks : placedLessons);
        }
    }
    // Guards against an empty or near-empty fill, under which the checks below would pass without
    // testing much.
    ASSERT_GT(placedLessons, 80);

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    EXPECT_EQ(summary.lessons, placedLessons);
    EXPECT_EQ(summary.tasks, placedTasks);
    // Entry 0 of passedOver must match the fill's unplaced lessons, and every later reason must
    // hold no rows; the reason text labels any failure.
    EXPECT_EQ(summary.passedOver[0].rows, filled.unplacedLessons);
    for (std::size_t reason = 1; reason < summary.passedOver.size(); ++reason)
        EXPECT_EQ(summary.passedOver[reason].rows, 0) << summary.passedOver[reason].reason;

    const xml::Document centre = xml::Document::load(document);
    std::set<std::pair<std::string, std::string>> groupSubjects;
    // Each MateriaGrupo pairs its grandparent Grupo's Codigo with its own Codigo.
    for (const xml::Element& subject : centre.selectNodes("/Centro/Grupos/Grupo/MateriasGrupo/MateriaGrupo"))
        groupSubjects.insert({subject.parent().parent().attribute("Codigo"), subject.attribute("Codigo")});
    const std::set<std::string> teachers = codesOf(centre, "/Centro/Profesores/Profesor");
    const std::set<std::string> rooms = codesOf(centre, "/Centro/Aulas/Aula");
    const std::set<std::string> activityTypes = codesOf(centre, "/Centro/TiposActividad/TipoActividad");

    const xml::Document output = xml::Document::load(summary.outputFile);
    const std::vector<xml::Element> activities = output.selectNodes("/Centro/horario/actividad");
    // Every placed row, lesson or task, must give exactly one actividad.
    ASSERT_EQ(activities.size(), static_cast<std::size_t>(placedLessons + placedTasks));
    std::set<std::pair<std::string, std::string>> delivered;
    for (std::size_t i = 0; i < activities.size(); ++i) {
        const xml::Element& a = activities[i];
        // Relies on delivery writing all lessons before any task, so the first placedLessons
        // elements are the lessons.
        const bool isLesson = i < static_cast<std::size_t>(placedLessons);
        SCOPED_TRACE("actividad " + std::to_string(i));
        EXPECT_TRUE(teachers.contains(a.attribute("codigoProfesor"))) << a.attribute("codigoProfesor");
        // The room may be empty; otherwise it must be one of the document's room codes.
        EXPECT_TRUE(a.attribute("codigoAula").empty() || rooms.contains(a.attribute("codigoAula")))
            << a.attribute("codigoAula");
        EXPECT_NE(std::string("LMXJV").find(a.attribute("dia")), std::string::npos);
        EXPECT_FALSE(a.attribute("HoraInicio").empty());
        if (isLesson) {
            const std::pair<std::string, std::string> pair {a.attribute("codigoGrupo"), a.attribute("codigoMateria")};
            EXPECT_TRUE(groupSubjects.contains(pair)) << pair.first << " " << pair.second;
            delivered.insert(pair);
        } else {
            EXPECT_TRUE(activityTypes.contains(a.attribute("tipo"))) << a.attribute("tipo");
            // Tasks carry their type in tipo and leave the subject empty.
            EXPECT_EQ(a.attribute("codigoMateria"), "");
        }
    }
    // Set equality also requires every group-subject pair in the document to appear at least once.
    EXPECT_EQ(delivered, groupSubjects) << "every subject of every group comes back";
}

// One case: a data file, SOLUC rows keyed as intake stores them, and the actividad list delivery
// must produce, in order.
struct KeyedCodesCase {
    const char* title;
    const char* document; // in tests/data/delivery
    std::vector<SolucRow> soluc; // keys as the tables hold them, Windows-1252
    std::vector<Actividad> expected;

    // Lets gtest print a case by its title instead of its raw bytes.
    friend void PrintTo(const KeyedCodesCase& keyedCase, std::ostream* os) { *os << keyedCase.title; }
};

class RoundTripKeys : public testing::TestWithParam<KeyedCodesCase> { };

// Intake of the document, SOLUC under the keys it gave out, delivery: every key goes back as the
// code the document writes, also where intake had to key a code otherwise.
TEST_P(RoundTripKeys, KeysGoBackAsTheDocumentsCodes)
{
    TempFolder folder;
    const fs::path document = folder.path() / "centro.xml";
    fs::copy_file(dataFolder / GetParam().document, document);
    intake::runIntake(store::Store::ofUser(), document, folder.path());
    // Uses the default storage, DIA integer and HORA double, written through the table engine.
    writeSoluc(folder.path(), GetParam().soluc);

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    // Compares the whole horario text, so the order, escaping and attribute order of every
    // actividad must match.
    EXPECT_EQ(horarioContent(readFile(summary.outputFile)), serialized(GetParam().expected));
}

// The name generator uses each title as the test name, so titles must be unique, valid gtest
// names. In the cases, dia 1 and 2 come back as L and M, and hora 1 and 2 as 08:00–08:55 and
// 08:55–09:50; e.g. lesson MAT at dia 1, hora 2 is delivered as L 08:55 09:50.
INSTANTIATE_TEST_SUITE_P(
    RoundTrip, RoundTripKeys,
    testing::Values(
        // Keys that are not the code itself: a long subject code, a repeated and a long group code,
        // teachers whose codes differ only in letter case, a repeated and an overlong room code.
        KeyedCodesCase {"shortened_or_numbered",
                        "codes-longer-than-keys.xml",
                        {lesson("FILOSOFIAC", 1, 1, "1BACH-CIAS", "PROFESORAD", "AULA-DE--2"),
                         lesson("MAT", 1, 2, "1ESOA1", "p11", "A11"), lesson("MAT", 2, 1, "1ESOA", "P1", "A1"),
                         task("GUA", 2, 1, "1BACH-CIAS", "P1", ""), task("REC", 1, 1, "1esoa1", "P1", "")},
                        {{"CCM", "PROFESORADO1", "1BACH-CIENCIAS", "FILOSOFIA1BAC", "AULA-DE-INFORMATICA-PLANTA-2", "L",
                          "08:00", "08:55"},
                         {"CCM", "p1", "1ESOA", "MAT", "A1", "L", "08:55", "09:50"},
                         {"CCM", "P1", "1ESOA", "MAT", "A1", "M", "08:00", "08:55"},
                         {"GUA", "P1", "1BACH-CIENCIAS", "", "", "M", "08:00", "08:55"},
                         {"REC", "P1", "1esoa1", "", "", "L", "08:00", "08:55"}}},
        // A code with a letter that Windows-1252 lacks is stored with "?" in its place (1ESŐA as
        // 1ES?A), which the administration system cannot match.
        KeyedCodesCase {"letters_outside_windows_1252",
                        "codes-outside-windows-1252.xml",
                        {lesson("LEN?", 1, 1, "1ES?A", "P?", "A?"), lesson("MAT", 2, 1, "1ES?A1", "P1", "A1"),
                         task("GUA", 1, 1, "1ES?A", "P?", "")},
                        {{"CCM", "PŐ", "1ESŐA", "LENŐ", "AŐ", "L", "08:00", "08:55"},
                         {"CCM", "P1", "1ESŰA", "MAT", "A1", "M", "08:00", "08:55"},
                         {"GUA", "PŐ", "1ESŐA", "", "", "L", "08:00", "08:55"}}}),
    [](const testing::TestParamInfo<KeyedCodesCase>& info) { return std::string(info.param.title); });

} // namespace
} // namespace quelvane::deliverytest

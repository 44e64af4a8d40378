/*
 * Table-driven checks of how delivery turns SOLUC rows into timetable activities. Each case writes
 * the week's lookup tables and its own SOLUC rows into a fresh temporary folder, runs delivery
 * against a centre document, and compares the whole written horario content, the lesson and task
 * counts, and the four passed-over row counts. Two further tests check the text of `describe` and
 * the escaping in `toJson` for the same summary type.
 */
#include "DeliveryTestSupport.h"
#include "delivery/Delivery.h"

#include <array>
#include <gtest/gtest.h>

namespace quelvane::deliverytest {
namespace {

// Expected passed-over row counts, in the order of `summary.passedOver` indices 0 to 3 that the
// test checks. Every count defaults to zero, so a case written as `{}` expects no row to be passed
// over.
struct PassedOverCounts {
    int notPlaced = 0;
    int groupNotFound = 0;
    int subjectNotFound = 0;
    int slotNotFound = 0;
};

// One parameter of `ActivityRows`: `name` becomes the test name, `rows` are written to SOLUC,
// `expected` lists the activities in output order, and `lessons`/`tasks` are the counts the
// summary must report.
struct ActivityCase {
    const char* name;
    std::vector<SolucRow> rows;
    std::vector<Actividad> expected;
    int lessons;
    int tasks;
    PassedOverCounts passedOver;
};

// More runs of tasks than delivery notes on its way through the lessons: the tasks still come
// after every lesson, in SOLUC's order.
ActivityCase tasksBetweenEveryLesson()
{
    // Builds 5000 task/lesson pairs, each task row written before its lesson, so SOLUC alternates
    // task and lesson 10000 times.
    ActivityCase c {"TasksBetweenEveryLessonFollowAllLessons", {}, {}, 5000, 5000, {}};
    std::vector<Actividad> tasks;
    for (int i = 0; i < 5000; ++i) {
        // The day cycles through 1 to 5, for example i = 7 gives day 3, and the letter is looked
        // up at index day - 1, giving "X".
        const int day = i % 5 + 1;
        const char* letter = std::array {"L", "M", "X", "J", "V"}[static_cast<std::size_t>(day - 1)];
        c.rows.push_back(task("GUA", day, 1, "1ESOA", "P2", ""));
        c.rows.push_back(lesson("MAT", day, 1, "1ESOA"));
        // Lessons go straight into `expected`, but tasks are gathered apart and appended after the
        // loop, so every lesson precedes every task while each group keeps SOLUC's order.
        c.expected.push_back({"CCM", "P1", "1ESOA", "MAT", "AULA-101", letter, "08:00", "08:55"});
        tasks.push_back({"GUA", "P2", "1ESOA", "", "", letter, "08:00", "08:55"});
    }
    c.expected.insert(c.expected.end(), tasks.begin(), tasks.end());
    return c;
}

// A function-local static is built once and returned by reference, so `ValuesIn` reads one stable
// vector, including the large generated case.
const std::vector<ActivityCase>& activityCases()
{
    // The cases cover several edge rules. A day above seven gets an empty day letter. A day or
    // hour that is zero or absent counts as not placed, for lessons and tasks alike. A lesson's
    // group must match exactly, letter case included, while a task keeps whatever group it has,
    // even an empty one. An unknown subject or a wrongly cased one is passed over. Duplicate rows
    // are written twice.
    static const std::vector<ActivityCase> cases = {
        {"PlacedLessonsCarryThePincelCodes",
         {lesson("MAT", 1, 3, "1ESOA", "P1", "A1"), lesson("ABCDEFGHKL", 2, 6, "2BACH", "P2", "LAB"),
          lesson("M\xDAS", 5, 1, "1ESOA", "P1", "A1")},
         {{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "09:50", "10:45"},
          {"CCM", "P2", "2BACH", "ABCDEFGHIJ", "LAB-FÍSICA", "M", "13:05", "14:00"},
          {"CCM", "P1", "1ESOA", "MÚS-ESO", "AULA-101", "V", "08:00", "08:55"}},
         3,
         0,
         {}},
        {"DayLettersAndADayAboveSeven",
         {lesson("MAT", 1, 1, "1ESOA"), lesson("MAT", 2, 1, "1ESOA"), lesson("MAT", 3, 1, "1ESOA"),
          lesson("MAT", 4, 1, "1ESOA"), lesson("MAT", 5, 1, "1ESOA"), lesson("MAT", 6, 1, "1ESOA"),
          lesson("MAT", 7, 1, "1ESOA"), lesson("MAT", 8, 1, "1ESOA")},
         {{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "08:00", "08:55"},
          {"CCM", "P1", "1ESOA", "MAT", "AULA-101", "M", "08:00", "08:55"},
          {"CCM", "P1", "1ESOA", "MAT", "AULA-101", "X", "08:00", "08:55"},
          {"CCM", "P1", "1ESOA", "MAT", "AULA-101", "J", "08:00", "08:55"},
          {"CCM", "P1", "1ESOA", "MAT", "AULA-101", "V", "08:00", "08:55"},
          {"CCM", "P1", "1ESOA", "MAT", "AULA-101", "S", "08:00", "08:55"},
          {"CCM", "P1", "1ESOA", "MAT", "AULA-101", "D", "08:00", "08:55"},
          {"CCM", "P1", "1ESOA", "MAT", "AULA-101", "", "08:00", "08:55"}},
         8,
         0,
         {}},
        {"UnplacedRowsGiveNothingInEitherPass",
         {lesson("MAT", 0, 3, "1ESOA"), lesson("MAT", 1, 0, "1ESOA"), lesson("MAT", std::nullopt, 3, "1ESOA"),
          lesson("MAT", 1, std::nullopt, "1ESOA"), task("GUA", 0, 2, "1ESOA"), task("GUA", 1, std::nullopt, "")},
         {},
         0,
         0,
         {6, 0, 0, 0}},
        {"MissingTeacherOrRoomLeavesItsCodeEmpty",
         {lesson("MAT", 1, 1, "1ESOA", "P1", "A1"), lesson("MAT", 1, 2, "1ESOA", "", ""),
          lesson("MAT", 1, 3, "1ESOA", "PX", "AX"), lesson("MAT", 1, 4, "1ESOA", "p1", "A2")},
         {{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "08:00", "08:55"},
          {"CCM", "", "1ESOA", "MAT", "", "L", "08:55", "09:50"},
          {"CCM", "", "1ESOA", "MAT", "", "L", "09:50", "10:45"},
          {"CCM", "", "1ESOA", "MAT", "", "L", "11:15", "12:10"}},
         4,
         0,
         {}},
        {"LessonGroupMustMatchWholeAndInCaseWhileTasksKeepTheirs",
         {lesson("MAT", 1, 1, "1esoa"), lesson("MAT", 1, 1, "1ESO"), task("GUA", 1, 2, "1esoa", "P1", ""),
          task("GUA", 1, 3, "", "P2", "A1")},
         {{"GUA", "P1", "1esoa", "", "", "L", "08:55", "09:50"},
          {"GUA", "P2", "", "", "AULA-101", "L", "09:50", "10:45"}},
         0,
         2,
         {0, 2, 0, 0}},
        {"UnknownSubjectGivesNothingInEitherPass",
         {lesson("FIS", 1, 1, "1ESOA"), lesson("mat", 1, 1, "1ESOA"), task("XXX", 1, 1, "1ESOA"),
          lesson("MAT", 2, 1, "1ESOA")},
         {{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "M", "08:00", "08:55"}},
         1,
         0,
         {0, 0, 3, 0}},
        {"TasksComeAfterAllLessons",
         {task("GUA", 1, 1, "1ESOA", "P1", ""), lesson("MAT", 1, 2, "1ESOA", "P1", "A1"),
          task("REC", 2, 1, "", "P2", ""), lesson("ABCDEFGHKL", 2, 2, "2BACH", "P2", "A1")},
         {{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "08:55", "09:50"},
          {"CCM", "P2", "2BACH", "ABCDEFGHIJ", "AULA-101", "M", "08:55", "09:50"},
          {"GUA", "P1", "1ESOA", "", "", "L", "08:00", "08:55"},
          {"REC", "P2", "", "", "", "M", "08:00", "08:55"}},
         2,
         2,
         {}},
        {"SlotMustBeInDiashorast",
         {lesson("MAT", 2, 9, "1ESOA"), lesson("MAT", 1, 12, "1ESOA"), lesson("MAT", 1, 2.5, "1ESOA"),
          lesson("MAT", -1, 1, "1ESOA"), task("GUA", 9, 1, "1ESOA")},
         {{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "15:00", "15:55"}},
         1,
         0,
         {0, 0, 0, 4}},
        {"IdenticalRowsGiveIdenticalElements",
         {lesson("MAT", 1, 1, "1ESOA"), lesson("MAT", 1, 1, "1ESOA")},
         {{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "08:00", "08:55"},
          {"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "08:00", "08:55"}},
         2,
         0,
         {}},
        {"EmptySolucLeavesHorarioEmpty", {}, {}, 0, 0, {}},
        tasksBetweenEveryLesson(),
    };
    return cases;
}

// Lets gtest print a case by its name rather than as raw bytes when a parameterised test fails.
void PrintTo(const ActivityCase& c, std::ostream* out)
{
    *out << c.name;
}

class ActivityRows : public ::testing::TestWithParam<ActivityCase> { };

// The order matters here: lookup tables, then SOLUC, then the centre document, all in the same
// folder that `runDelivery` reads.
TEST_P(ActivityRows, BecomeTheExpectedElementsInOrder)
{
    const ActivityCase& c = GetParam();
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    writeSoluc(folder.path(), c.rows);
    const auto document = writeCentreDocument(folder.path());

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    // The whole serialised content is compared, so both the values and the order of the activities
    // must match.
    EXPECT_EQ(horarioContent(readFile(summary.outputFile)), serialized(c.expected));
    EXPECT_EQ(summary.lessons, c.lessons);
    EXPECT_EQ(summary.tasks, c.tasks);
    // This is an ASSERT so that the indexing below never reads past a shorter vector.
    ASSERT_EQ(summary.passedOver.size(), 4u);
    EXPECT_EQ(summary.passedOver[0].rows, c.passedOver.notPlaced);
    EXPECT_EQ(summary.passedOver[1].rows, c.passedOver.groupNotFound);
    EXPECT_EQ(summary.passedOver[2].rows, c.passedOver.subjectNotFound);
    EXPECT_EQ(summary.passedOver[3].rows, c.passedOver.slotNotFound);
}

// The name generator uses each case's name, so those names must stay unique and valid as gtest
// names.
INSTANTIATE_TEST_SUITE_P(Delivery, ActivityRows, ::testing::ValuesIn(activityCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Seven lessons with a lowercase group all fail the group lookup, one row is unplaced, and one
// lesson is delivered.
TEST(DeliverySummary, NamesTheFirstRowsPassedOverForEachReason)
{
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    std::vector<SolucRow> rows;
    for (int hora = 1; hora <= 7; ++hora)
        rows.push_back(lesson("MAT", 1, hora, "1esoa"));
    // A row with an absent hour appears in its key with an empty last part, as the expected
    // `notPlaced` key shows.
    rows.push_back(lesson("M\xDAS", 0, std::nullopt, "1ESOA"));
    rows.push_back(lesson("MAT", 2, 1, "1ESOA"));
    // SOLUC is stored with a double `HORA` here, yet the keys still show the hour as a plain
    // integer.
    writeSoluc(folder.path(), rows, SolucStorage::Level7IntegerDia_DoubleHora);
    const auto document = writeCentreDocument(folder.path());

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    const delivery::PassedOver& notPlaced = summary.passedOver[0];
    EXPECT_EQ(notPlaced.id, "notPlaced");
    EXPECT_EQ(notPlaced.firstKeys, std::vector<std::string>({"MÚS/1ESOA/0/"}));
    const delivery::PassedOver& group = summary.passedOver[1];
    EXPECT_EQ(group.id, "groupNotFound");
    EXPECT_EQ(group.rows, 7);
    // Only the first five of the seven rows are kept as keys.
    EXPECT_EQ(group.firstKeys,
              std::vector<std::string>(
                  {"MAT/1esoa/1/1", "MAT/1esoa/1/2", "MAT/1esoa/1/3", "MAT/1esoa/1/4", "MAT/1esoa/1/5"}));

    const std::string text = delivery::describe(summary);
    // `describe` follows the five keys with an ellipsis to show that more rows were passed over
    // than are listed.
    EXPECT_NE(text.find("Actividades escritas: 1 (1 clases y 0 tareas)."), std::string::npos) << text;
    EXPECT_NE(text.find("grupo no encontrado: 7 (MAT/1esoa/1/1, MAT/1esoa/1/2, MAT/1esoa/1/3, MAT/1esoa/1/4, "
                        "MAT/1esoa/1/5, …)"),
              std::string::npos)
        << text;
    // A reason with no rows passed over is left out of the text altogether.
    EXPECT_EQ(text.find("materia no encontrada"), std::string::npos) << text;
    EXPECT_NE(text.find(summary.outputFile.string()), std::string::npos) << text;
}

// The summary is built by hand, with a quote, a backslash and a tab inside the path and keys.
// Quote, backslash and tab are escaped, while non-ASCII text is kept as it is. Empty fields are
// written as `null` or `[]`.
TEST(DeliverySummary, JsonEscapesWhatTheKeysMayHold)
{
    delivery::DeliverySummary summary;
    summary.outputFile = "/datos/Resultado\"Vortimo\\centro.xml";
    summary.lessons = 3;
    summary.tasks = 1;
    summary.passedOver = {{"groupNotFound", "grupo no encontrado", 2, {"M\"T/1\\A/1/\t2", "MÚS/1ESOA/1/3"}}};

    EXPECT_EQ(delivery::toJson(summary),
              "{\"outputFile\":\"/datos/Resultado\\\"Vortimo\\\\centro.xml\",\"lessons\":3,\"tasks\":1,"
              "\"passedOver\":[{\"id\":\"groupNotFound\",\"reason\":\"grupo no encontrado\",\"rows\":2,"
              "\"firstKeys\":[\"M\\\"T/1\\\\A/1/\\t2\",\"MÚS/1ESOA/1/3\"]}],"
              "\"previousTimetable\":null,\"centreWarnings\":[],\"recovered\":null}");
}

} // namespace
} // namespace quelvane::deliverytest

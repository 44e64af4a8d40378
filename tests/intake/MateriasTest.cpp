/*
 * Tests the two loaders that fill ASIGNOMT. CargarMaterias writes the <Materia> rows with ESTAREA
 * F and returns the open table, and CargarTiposActividad then appends the <TipoActividad> rows
 * with ESTAREA T. The cases check row order, that a collection with a single element loads
 * nothing, and that a repeated code is reported in summary.leftOut under the loader that met it.
 * They also check that long codes get ten-character keys, and that CargarMaterias leaves
 * subjectShortCodes in the context for CargarMateriasGrupo and lists keys that differ from their
 * code in summary.shortCodes.
 */
#include "IntakeTestSupport.h"
#include "common/WorkingTables.h"
#include "common/dbase/Table.h"
#include "intake/IntakeContext.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quelvane::intake {
namespace {

using namespace testsupport;
namespace field = tables::field;

// Every element gets a Denominacion, so codes alone decide what each case covers.
std::string materia(const std::string& code, const std::string& name = "Nombre")
{
    return "<Materia Codigo=\"" + code + "\" Denominacion=\"" + name + "\"/>";
}

std::string tipo(const std::string& code, const std::string& name = "Nombre")
{
    return "<TipoActividad Codigo=\"" + code + "\" Denominacion=\"" + name + "\"/>";
}

// Both collections are always written, even when empty, so the cases with no subjects or no tasks
// still contain the element.
std::string subjects(const std::vector<std::string>& materias, const std::vector<std::string>& tipos)
{
    std::string body = "<Materias>";
    for (const std::string& code : materias)
        body += materia(code);
    body += "</Materias><TiposActividad>";
    for (const std::string& code : tipos)
        body += tipo(code);
    return centre(body + "</TiposActividad>");
}

// The order is required: CargarTiposActividad appends to the table that CargarMaterias returns, so
// the tasks follow the subjects in ASIGNOMT.
void loadSubjects(LoaderRun& run)
{
    dbase::Table asignomt = CargarMaterias(run.context);
    CargarTiposActividad(run.context, asignomt);
}

// Loader and code are joined as "loader:code", so an element left out with an empty code shows as
// "CargarMaterias:".
std::vector<std::string> leftOutCodes(const IntakeSummary& summary)
{
    std::vector<std::string> codes;
    for (const LeftOut& element : summary.leftOut)
        codes.push_back(element.loader + ":" + element.code);
    return codes;
}

// cod and estarea are the expected COD and ESTAREA columns in table order, and leftOut is the
// expected leftOutCodes in summary order.
struct SubjectsCase {
    const char* title;
    std::vector<std::string> materias;
    std::vector<std::string> tipos;
    std::vector<std::string> cod;
    std::vector<std::string> estarea;
    std::vector<std::string> leftOut;
};

class SubjectsLoaders : public testing::TestWithParam<SubjectsCase> { };

TEST_P(SubjectsLoaders, RowsInOrder)
{
    const SubjectsCase& c = GetParam();
    LoaderRun run(subjects(c.materias, c.tipos));
    loadSubjects(run);
    EXPECT_EQ(column(run.folder.path(), tables::ASIGNOMT, field::COD), c.cod);
    EXPECT_EQ(column(run.folder.path(), tables::ASIGNOMT, field::ESTAREA), c.estarea);
    EXPECT_EQ(leftOutCodes(run.summary), c.leftOut);
}

// In single_subject_leaves_its_code_free, the lone MAT subject writes no row, so the task MAT is
// loaded rather than left out. In task_with_a_subject_code the task MAT is left out because a
// subject row already holds MAT. Two empty codes give one row with an empty COD, and the second is
// left out.
INSTANTIATE_TEST_SUITE_P(
    CargarMaterias, SubjectsLoaders,
    testing::Values(
        SubjectsCase {"subjects_then_tasks",
                      {"MAT", "LEN"},
                      {"GUA", "REC"},
                      {"MAT", "LEN", "GUA", "REC"},
                      {"F", "F", "T", "T"},
                      {}},
        SubjectsCase {"one_subject_loads_nothing", {"MAT"}, {"GUA", "REC"}, {"GUA", "REC"}, {"T", "T"}, {}},
        SubjectsCase {"one_task_loads_nothing", {"MAT", "LEN"}, {"GUA"}, {"MAT", "LEN"}, {"F", "F"}, {}},
        // The one subject loads nothing, so its code does not keep the task out.
        SubjectsCase {"single_subject_leaves_its_code_free", {"MAT"}, {"MAT", "GUA"}, {"MAT", "GUA"}, {"T", "T"}, {}},
        SubjectsCase {
            "same_subject_twice", {"MAT", "MAT", "LEN"}, {}, {"MAT", "LEN"}, {"F", "F"}, {"CargarMaterias:MAT"}},
        SubjectsCase {"task_with_a_subject_code",
                      {"MAT", "LEN"},
                      {"MAT", "GUA"},
                      {"MAT", "LEN", "GUA"},
                      {"F", "F", "T"},
                      {"CargarTiposActividad:MAT"}},
        SubjectsCase {"long_subject_thrice",
                      {"ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
                      {},
                      {"ABCDEFGHKL", "ABCDEFGHIJ"},
                      {"F", "F"},
                      {"CargarMaterias:ABCDEFGHIJKL"}},
        SubjectsCase {"long_tasks_sharing_ten",
                      {},
                      {"ABCDEFGHIJ-1", "ABCDEFGHIJ-2"},
                      {"ABCDEFGH-1", "ABCDEFGHIJ"},
                      {"T", "T"},
                      {}},
        SubjectsCase {"subjects_without_code", {"", "", "LEN"}, {}, {"", "LEN"}, {"F", "F"}, {"CargarMaterias:"}}),
    [](const testing::TestParamInfo<SubjectsCase>& info) { return std::string(info.param.title); });

TEST(CargarMaterias, RowLayoutAndValues)
{
    // The name is 85 characters so that NOMBRE, a C80 field, is seen to keep only 80.
    const std::string longName(85, 'x');
    // The first subject's code and name carry spaces and a newline character reference, which are
    // trimmed. The unknown attribute Otro is ignored, and the subject without Denominacion gets an
    // empty NOMBRE.
    LoaderRun run(centre("<Materias>"
                         "<Materia Codigo=\" MAT&#10;\" Denominacion=\"  Matemáticas \" Otro=\"1\"/>"
                         "<Materia Codigo=\"ABCDEFGHIJKL\" Denominacion=\""
                         + longName
                         + "\"/>"
                           "<Materia Codigo=\"SIN\"/>"
                           "</Materias>"
                           "<TiposActividad><TipoActividad Codigo=\"GUA\" Denominacion=\"Guardia\"/>"
                           "<TipoActividad Codigo=\"REC\" Denominacion=\"Recreo\"/></TiposActividad>"));
    loadSubjects(run);
    // ABREV_GESTION repeats CODLARGO, which for the long code is its first ten characters, while
    // COD holds the short key. CODTAREA is empty in every row.
    EXPECT_EQ(dumpTable(dbase::tableFile(run.folder.path(), tables::ASIGNOMT)),
              "COD C10, CODLARGO C10, NOMBRE C80, CODTAREA C12, ESTAREA L1, ABREV_GESTION C10\n"
              "COD=MAT|CODLARGO=MAT|NOMBRE=Matemáticas|CODTAREA=|ESTAREA=F|ABREV_GESTION=MAT\n"
              "COD=ABCDEFGHKL|CODLARGO=ABCDEFGHIJ|NOMBRE="
                  + std::string(80, 'x')
                  + "|CODTAREA=|ESTAREA=F|ABREV_GESTION=ABCDEFGHIJ\n"
                    "COD=SIN|CODLARGO=SIN|NOMBRE=|CODTAREA=|ESTAREA=F|ABREV_GESTION=SIN\n"
                    "COD=GUA|CODLARGO=GUA|NOMBRE=Guardia|CODTAREA=|ESTAREA=T|ABREV_GESTION=GUA\n"
                    "COD=REC|CODLARGO=REC|NOMBRE=Recreo|CODTAREA=|ESTAREA=T|ABREV_GESTION=REC\n");
}

TEST(CargarMaterias, NoCollectionsGiveAnEmptyTable)
{
    // A centre with neither collection still creates ASIGNOMT, with no rows.
    LoaderRun run(centre(""));
    loadSubjects(run);
    EXPECT_TRUE(column(run.folder.path(), tables::ASIGNOMT, field::COD).empty());
}

// CargarMateriasGrupo keys ASIGT by the COD of the first subject row of each code; tasks never count.
TEST(CargarMaterias, LeavesTheSubjectKeysForTheGroupSubjects)
{
    LoaderRun run(subjects({"ABCDEFGHIJKL", "ABCDEFGHIJKL", "MAT", "MAT"}, {"GUA", "REC"}));
    loadSubjects(run);
    // Repeated codes map to the COD of their first row, and GUA and REC are absent because tasks
    // never enter the map.
    const std::map<std::string, std::string> expected {{"ABCDEFGHIJKL", "ABCDEFGHKL"}, {"MAT", "MAT"}};
    const std::map<std::string, std::string> left(run.context.subjectShortCodes.begin(),
                                                  run.context.subjectShortCodes.end());
    EXPECT_EQ(left, expected);
}

TEST(CargarMaterias, SummaryShowsKeysOtherThanTheCode)
{
    // MAT is not listed because its key equals its code; only ABCDEFGHIJKL, whose key differs, is.
    LoaderRun run(subjects({"ABCDEFGHIJKL", "MAT"}, {"GUA", "REC"}));
    loadSubjects(run);
    ASSERT_EQ(run.summary.shortCodes.size(), 1u);
    EXPECT_EQ(run.summary.shortCodes[0].table, "ASIGNOMT");
    EXPECT_EQ(run.summary.shortCodes[0].code, "ABCDEFGHIJKL");
    EXPECT_EQ(run.summary.shortCodes[0].shortCode, "ABCDEFGHKL");
}

} // namespace
} // namespace quelvane::intake

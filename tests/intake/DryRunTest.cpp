/*
 * Tests the dry run, checkIntake, against a working folder built by an intake of currentDocument
 * and then edited as the host would edit it. Each test checks the CheckReport for checkedDocument,
 * and some check its text or JSON form. The tests cover five things: the working folder, the
 * temporary folder and the backup store stay untouched; the summary matches a real runIntake;
 * differences are reported per table by key; missing or unreadable tables appear in the report
 * instead of stopping it; and bad values are all listed. The DryRun fixture does the setup, and
 * tableIn picks one table's differences out of a report.
 */
#include "IntakeTestSupport.h"
#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/platform/ExclusiveFile.h"
#include "intake/Check.h"
#include "intake/Intake.h"
#include "store/Backup.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quelvane::intake {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Two groups, 1A and 1B, in the morning shift of course 1. Only 1A's subjects vary by caller,
// while 1B always holds LEN with the given hours, so passing "03,00" and then "04,00" turns 1B's
// LEN into a changed ASIGT row.
std::string groups(const std::string& firstGroupSubjects, const std::string& lenHoursInB)
{
    return "<Grupos><Grupo Codigo=\"1A\" Denominacion=\"1º A\" Turno=\"M\" Curso=\"1\" Letra=\"A\"><MateriasGrupo>"
        + firstGroupSubjects
        + "</MateriasGrupo></Grupo><Grupo Codigo=\"1B\" Denominacion=\"1º B\" Turno=\"M\" Curso=\"1\" Letra=\"B\">"
          "<MateriasGrupo><MateriaGrupo Codigo=\"LEN\" Horas=\""
        + lenHoursInB + "\"/></MateriasGrupo></Grupo></Grupos>";
}

// Both documents share these rooms, so any AULAT difference can only come from what the fixture
// writes into the table by hand.
const std::string rooms = "<Aulas><Aula Codigo=\"A1\" Denominacion=\"Aula 1\"/>"
                          "<Aula Codigo=\"A2\" Denominacion=\"Aula 2\"/></Aulas>";

// The document of the tables now in the working folder ...
const std::string currentDocument = centre(
    "<Materias><Materia Codigo=\"MAT\" Denominacion=\"Matemáticas\"/>"
    "<Materia Codigo=\"LEN\" Denominacion=\"Lengua\"/><Materia Codigo=\"OLD\" Denominacion=\"Vieja\"/>"
    "</Materias>"
    + rooms
    + groups("<MateriaGrupo Codigo=\"MAT\" Horas=\"04,00\"/><MateriaGrupo Codigo=\"LEN\" Horas=\"03,00\"/>", "03,00"));

// ... and the one checked: a subject renamed, one added, one gone, a group's subject twice, other
// hours. It also leaves a subject out and loads a room under a key of its own.
const std::string checkedDocument
    = centre("<Materias><Materia Codigo=\"MAT\" Denominacion=\"Matemáticas II\"/>"
             "<Materia Codigo=\"LEN\" Denominacion=\"Lengua\"/><Materia Codigo=\"NEW\" Denominacion=\"Nueva\"/>"
             "<Materia Codigo=\"MAT\" Denominacion=\"Repetida\"/></Materias>"
             + rooms
             + groups("<MateriaGrupo Codigo=\"MAT\" Horas=\"04,00\"/><MateriaGrupo Codigo=\"LEN\" Horas=\"03,00\"/>"
                      "<MateriaGrupo Codigo=\"MAT\" Horas=\"01,00\"/>",
                      "04,00"));

// A working folder after an intake of currentDocument, with what the host adds: a room's
// building and capacity, the course table, the solution and a file of the school's own.
class DryRun : public DocumentsAndWorkingFolder {
protected:
    // The intake runs with a backup store of its own that is thrown away, so the fixture's store
    // stays absent until a test makes a real run.
    void SetUp() override
    {
        intakeElsewhere(document("actual.xml", currentDocument), work.path());
        dbase::Table aulas = dbase::Table::open(dbase::tableFile(work.path(), "AULAT"));
        ASSERT_TRUE(aulas.locate("ABREV", "A1"));
        aulas.edit();
        // EDIFICIO and MAXALUM are not in the document, so the check reports them as changes to
        // empty values. DifferencesByKey and LossesAreRemovedRowsAndWhatTheHostFilledIn both
        // expect exactly these two fields.
        aulas.setText("EDIFICIO", "N");
        aulas.setInteger("MAXALUM", 30);
        aulas.post();
        aulas.close();
        // The report lists CURSOST.DBF as a file that would be deleted, and does not list
        // SOLUC.DBF or notas.txt.
        writeFile(work.path() / "CURSOST.DBF", "courses");
        writeFile(work.path() / "SOLUC.DBF", "solution");
        writeFile(work.path() / "notas.txt", "school notes");
    }

    // This member is built with the fixture, before SetUp, so QUELVANE_BACKUP_DIR points at this
    // test's own store for the whole test.
    OwnBackupStore store;
};

// Finds a table by linear search and returns a reference into report, so report must outlive it.
// If the table is absent, it throws, and gtest then fails the test.
const TableDifference& tableIn(const CheckReport& report, const std::string& name)
{
    for (const TableDifference& table : report.tables)
        if (table.table == name)
            return table;
    throw std::runtime_error("no " + name + " in the report");
}

TEST_F(DryRun, LeavesEverythingAsItWasAndSummarisesAsTheRealRun)
{
    // The scratch folder goes to the system's temporary folder: one of this test's own, to see
    // that nothing is left there either.
    TempFolder temporary;
    // Sets TMPDIR so the check's scratch folder goes into temporary, which the next steps require
    // to be empty again afterwards.
    ScopedVariable variable("TMPDIR", temporary.path().string());
    const fs::path file = document("centro.xml", checkedDocument);
    const auto before = snapshot(work.path());

    const CheckReport report = checkIntake(store::Store::ofUser(), file, work.path());
    EXPECT_EQ(snapshot(work.path()), before);
    EXPECT_TRUE(fs::is_empty(temporary.path()));
    // A dry run makes no backup, so the store folder is never created.
    EXPECT_FALSE(fs::exists(store.path()));
    EXPECT_FALSE(report.summary.backup);

    // This real run comes after the check, so it starts from the same folder the check saw.
    const IntakeSummary real = runIntake(store::Store::ofUser(), file, work.path());
    EXPECT_EQ(report.summary.tables, real.tables);
    EXPECT_EQ(report.summary.leftOut, real.leftOut);
    EXPECT_EQ(report.summary.shortCodes, real.shortCodes);
    // checkedDocument leaves something out, so the leftOut comparison above is made between
    // non-empty lists.
    EXPECT_FALSE(report.summary.leftOut.empty());
}

TEST_F(DryRun, DifferencesByKey)
{
    const CheckReport report
        = checkIntake(store::Store::ofUser(), document("centro.xml", checkedDocument), work.path());

    const TableDifference& subjects = tableIn(report, "ASIGNOMT");
    EXPECT_EQ(subjects.key, "COD");
    // currentRows counts the table as it is now: MAT, LEN and OLD. The second MAT of the checked
    // document, "Repetida", shows up neither as a new row nor as a change.
    EXPECT_EQ(subjects.currentRows, 3);
    EXPECT_EQ(subjects.added, std::vector<std::string> {"NEW"});
    EXPECT_EQ(subjects.removed, std::vector<std::string> {"OLD"});
    ASSERT_EQ(subjects.changed.size(), 1u);
    EXPECT_EQ(subjects.changed[0].key, "MAT");
    EXPECT_EQ(subjects.changed[0].fields, std::vector<std::string> {"NOMBRE"});
    ASSERT_EQ(subjects.changed[0].values.size(), 1u);
    // removedNames gives each removed row's name beside its key, so the report can show the name
    // of OLD.
    EXPECT_EQ(subjects.removedNames, std::vector<std::string> {"Vieja"});

    // What the host wrote into a room is shown as a change, since the intake would lose it.
    const TableDifference& rooms = tableIn(report, "AULAT");
    ASSERT_EQ(rooms.changed.size(), 1u);
    EXPECT_EQ(rooms.changed[0].key, "A1");
    EXPECT_EQ(rooms.changed[0].fields, (std::vector<std::string> {"EDIFICIO", "MAXALUM"}));
    EXPECT_TRUE(rooms.added.empty() && rooms.removed.empty());

    // Rows that share a key are told apart by their order.
    const TableDifference& groupSubjects = tableIn(report, "ASIGT");
    // The key is CGRUP+CASIG. In the checked document 1A holds MAT twice, so the second MAT has no
    // row to match and is added as "1A / MAT #2".
    EXPECT_EQ(groupSubjects.key, "CGRUP+CASIG");
    EXPECT_EQ(groupSubjects.added, std::vector<std::string> {"1A / MAT #2"});
    EXPECT_TRUE(groupSubjects.removed.empty());
    ASSERT_EQ(groupSubjects.changed.size(), 1u);
    EXPECT_EQ(groupSubjects.changed[0].key, "1B / LEN");

    const TableDifference& teachers = tableIn(report, "PROFT");
    // PROFT exists with no rows: neither document has teachers, so there is nothing to compare.
    EXPECT_TRUE(teachers.currentExists);
    EXPECT_TRUE(teachers.added.empty() && teachers.removed.empty() && teachers.changed.empty());
    EXPECT_EQ(report.deletedFiles, std::vector<std::string> {"CURSOST.DBF"});

    // describe writes one line per table, followed by its new, removed and changed rows, with the
    // before and after values.
    const std::string text = describe(report);
    EXPECT_NE(text.find("Prueba de la carga: no se ha cambiado nada"), std::string::npos) << text;
    EXPECT_NE(text.find("  ASIGNOMT (clave COD): ahora 3 filas; 1 nueva, 1 quitada, 1 cambiada\n"
                        "    nuevas: «NEW»\n"
                        "    quitada «OLD» (Vieja)\n"
                        "    cambiada «MAT»: NOMBRE: «Matemáticas» → «Matemáticas II»\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  PROFT (clave ABREV): ahora 0 filas; sin cambios\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Se borrarían: CURSOST.DBF\n"), std::string::npos) << text;
    // In the JSON form, a field the document does not carry has an empty "after" value. MAXALUM's
    // before value 30 is written as the string "30".
    const std::string json = toJson(report);
    EXPECT_NE(
        json.find(
            "{\"table\":\"AULAT\",\"key\":\"ABREV\",\"currentExists\":true,\"currentRows\":2,\"added\":[],"
            "\"removed\":[],\"removedNames\":[],\"changed\":[{\"key\":\"A1\",\"fields\":[\"EDIFICIO\",\"MAXALUM\"],"
            "\"values\":[{\"field\":\"EDIFICIO\",\"before\":\"N\",\"after\":\"\"},"
            "{\"field\":\"MAXALUM\",\"before\":\"30\",\"after\":\"\"}]}]}"),
        std::string::npos)
        << json;
}

// What the window asks about inside the host before an intake: rows that go, and what the host
// filled in; nothing when the same document is taken again.
TEST_F(DryRun, LossesAreRemovedRowsAndWhatTheHostFilledIn)
{
    // The losses are the removed rows, with their names, and the fields that the host filled into
    // rows that remain.
    EXPECT_EQ(describeLosses(checkIntake(store::Store::ofUser(), document("centro.xml", checkedDocument), work.path())),
              "Se perdería de las tablas actuales:\n"
              "  ASIGNOMT:\n"
              "    quitada «OLD» (Vieja)\n"
              "  AULAT:\n"
              "    datos de Vortimo en «A1»: EDIFICIO «N» MAXALUM «30»\n");
    dbase::Table aulas = dbase::Table::open(dbase::tableFile(work.path(), "AULAT"));
    ASSERT_TRUE(aulas.locate("ABREV", "A1"));
    aulas.edit();
    aulas.setText("EDIFICIO", "");
    // MAXALUM 0 must count as nothing filled in, or the empty result below would not hold.
    aulas.setInteger("MAXALUM", 0);
    aulas.post();
    aulas.close();
    // Taking the same document again after the host's values are cleared loses nothing, so the
    // text is empty.
    EXPECT_EQ(describeLosses(checkIntake(store::Store::ofUser(), document("actual.xml", currentDocument), work.path())),
              "");
}

TEST_F(DryRun, TablesMissingOrUnreadableAreShownNotFatal)
{
    // With GRUPOST gone, its table is reported as not yet existing and both groups as new. PROFT
    // is replaced by bytes that are not a table.
    fs::remove(work.path() / "GRUPOST.DBF");
    writeFile(work.path() / "PROFT.DBF", "not a table");
    const CheckReport report
        = checkIntake(store::Store::ofUser(), document("centro.xml", checkedDocument), work.path());

    const TableDifference& groups = tableIn(report, "GRUPOST");
    EXPECT_FALSE(groups.currentExists);
    EXPECT_EQ(groups.added, (std::vector<std::string> {"1A", "1B"}));
    const TableDifference& teachers = tableIn(report, "PROFT");
    EXPECT_TRUE(teachers.currentExists);
    // The unreadable message names the table, and the check still returns a report instead of
    // throwing.
    EXPECT_NE(teachers.unreadable.find("PROFT"), std::string::npos) << teachers.unreadable;
    EXPECT_NE(describe(report).find("GRUPOST (clave ABREV): no existe todavía; 2 nuevas"), std::string::npos);
}

TEST_F(DryRun, ListsEveryBadValueWithItsLineWhereTheRunNamesTheFirst)
{
    const std::string sessions = "<Sesiones>\n<Sesion Dia=\"L\" HoraInicio=\"8:00\" HoraFin=\"08:55\"/>\n"
                                 "<Sesion Dia=\"M\" HoraInicio=\"08:00\" HoraFin=\"08:55\"/>\n"
                                 "<Sesion Dia=\"X\" HoraInicio=\"\" HoraFin=\"9\"/>\n</Sesiones>\n";
    const fs::path file
        = document("malo.xml",
                   centre("<Materias><Materia Codigo=\"MAT\"/><Materia Codigo=\"LEN\"/></Materias>\n"
                          + groups("<MateriaGrupo Codigo=\"MAT\" Horas=\"3.5\"/>\n", "4.5") + "\n" + sessions));
    // Five values are bad: 3.5, 4.5, 8:00, the empty HoraInicio and 9. Session M is correct. The
    // check lists every bad value in document order.
    const std::optional<std::string> checked = errorOf([&] { checkIntake(store::Store::ofUser(), file, work.path()); });
    ASSERT_TRUE(checked);
    EXPECT_EQ(*checked,
              "El documento tiene 5 valores que la carga no acepta:\n"
              "  Línea 3: el atributo Horas vale «3.5» (materia MAT, grupo 1A); se espera un número de horas con "
              "coma decimal, como 4,5.\n"
              "  Línea 4: el atributo Horas vale «4.5» (materia LEN, grupo 1B); se espera un número de horas con "
              "coma decimal, como 4,5.\n"
              "  Línea 6: el atributo HoraInicio vale «8:00» (sesión L 8:00-08:55); se espera una hora en la forma "
              "HH:MM, con dos cifras para la hora, como 08:00.\n"
              "  Línea 8: el atributo HoraInicio vale «» (sesión X -9); se espera una hora en la forma HH:MM, con dos "
              "cifras para la hora, como 08:00.\n"
              "  Línea 8: el atributo HoraFin vale «9» (sesión X -9); se espera una hora en la forma HH:MM, con dos "
              "cifras para la hora, como 08:00.");
    const std::optional<std::string> real = errorOf([&] { runIntake(store::Store::ofUser(), file, work.path()); });
    ASSERT_TRUE(real);
    EXPECT_EQ(*real,
              "Línea 3: el atributo Horas vale «3.5» (materia MAT, grupo 1A); se espera un número de horas "
              "con coma decimal, como 4,5. Hay 4 valores incorrectos más; «quelvane-cli check» los muestra "
              "todos.");
}

TEST_F(DryRun, StopsWhenTheBackupCouldNotBeMade)
{
    writeFile(documents.path() / "un-archivo", "not a folder");
    // The backup folder would lie below a regular file, so it cannot be created.
    ScopedVariable variable("QUELVANE_BACKUP_DIR", (documents.path() / "un-archivo" / "copias").string());
    const auto before = snapshot(work.path());
    try {
        checkIntake(store::Store::ofUser(), document("centro.xml", checkedDocument), work.path());
        ADD_FAILURE() << "the dry run should have stopped";
    } catch (const Error& error) {
        // The error names the path that could not be used, and the working folder is left as it
        // was.
        EXPECT_NE(std::string(error.what()).find("un-archivo"), std::string::npos) << error.what();
    }
    EXPECT_EQ(snapshot(work.path()), before);
}

} // namespace
} // namespace quelvane::intake

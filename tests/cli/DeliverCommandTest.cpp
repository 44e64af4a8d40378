/*
 * Runs the deliver command end to end on working tables that SetUp fills through the program's own
 * intake, plus a SOLUC table written directly through the dbase layer. Each test starts
 * quelvane-cli as a separate process with runCli and checks its exit code, standard output and
 * error, and the timetable document written beside the centre document. gtest builds a new fixture
 * for each test, so every test gets its own documents and working folders.
 */
#include "CliTestSupport.h"
#include "common/WorkingTables.h"
#include "common/dbase/Table.h"
#include "delivery/TimetableLock.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace quelvane::cli {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
namespace field = tables::field;

// The tables keep the centre code 38001234 from intake; the last test copies this text with that
// code changed to get a document of another centre.
const std::string centreDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="38001234" Nombre="IES Prueba" CursoEscolar="2025-2026" Version="1.0">
  <Materias><Materia Codigo="MAT" Denominacion="Matemáticas"/><Materia Codigo="LEN" Denominacion="Lengua"/></Materias>
  <Profesores><Profesor Codigo="P1" Nombre="Ana"/><Profesor Codigo="P2" Nombre="Luis"/></Profesores>
  <Aulas><Aula Codigo="A1" Denominacion="Aula 1"/><Aula Codigo="A2" Denominacion="Aula 2"/></Aulas>
  <Grupos><Grupo Codigo="1ESOA" Denominacion="1º ESO A"/><Grupo Codigo="1ESOB" Denominacion="1º ESO B"/></Grupos>
  <Sesiones><Sesion Dia="L" HoraInicio="08:00" HoraFin="08:55"/><Sesion Dia="M" HoraInicio="08:00" HoraFin="08:55"/></Sesiones>
</Centro>
)";

// Working tables made by the program's own intake, and a SOLUC with one placed lesson and one
// that is not placed, as the host would leave it.
class DeliverCommand : public testing::Test {
protected:
    void SetUp() override
    {
        writeFile(documents.path() / "centro.xml", centreDocument);
        const Outcome intake = runCli("intake " + quoted(document().string()) + workdir());
        // A failed intake is a fatal failure in SetUp, so gtest skips the test body instead of
        // running deliver on missing tables.
        ASSERT_EQ(intake.exitCode, 0) << intake.err;

        // The solution table is built by hand in the working folder, under the file name tableFile
        // gives for SOLUC: five text columns of width 10, and the day and hour as integers.
        const fs::path soluc = dbase::tableFile(work.path(), tables::SOLUC);
        dbase::createTable(soluc,
                           {{std::string(field::ASIG), dbase::FieldType::Character, 10, 0},
                            {std::string(field::TAREA), dbase::FieldType::Character, 10, 0},
                            {std::string(field::DIA), dbase::FieldType::Integer, 4, 0},
                            {std::string(field::HORA), dbase::FieldType::Integer, 4, 0},
                            {std::string(field::CODGRUPO), dbase::FieldType::Character, 10, 0},
                            {std::string(field::PROF), dbase::FieldType::Character, 10, 0},
                            {std::string(field::AULA), dbase::FieldType::Character, 10, 0}});
        dbase::Table table = dbase::Table::open(soluc);
        // Two rows that differ only in day and hour: day 2 at hour 1, then day 0 at hour 0. The
        // summary test expects one lesson written and this second row, MAT/1ESOA/0/0, reported as
        // not placed.
        for (const int dia : {2, 0}) {
            table.append();
            table.setText(field::ASIG, "MAT");
            table.setText(field::TAREA, "CCM");
            table.setInteger(field::DIA, dia);
            table.setInteger(field::HORA, dia == 0 ? 0 : 1);
            table.setText(field::CODGRUPO, "1ESOA");
            table.setText(field::PROF, "P2");
            table.setText(field::AULA, "A1");
            table.post();
        }
        // Closing here, before any test runs the program, leaves both rows in the file that the
        // separate process opens.
        table.close();
    }

    fs::path document() const { return documents.path() / "centro.xml"; }
    // The name is ResultadoVortimo followed by the document's stem: centro.xml gives
    // ResultadoVortimocentro.xml, and the last test expects otro.xml to give
    // ResultadoVortimootro.xml.
    fs::path output() const { return documents.path() / "ResultadoVortimocentro.xml"; }
    std::string workdir() const { return " --workdir " + quoted(work.path().string()); }
    // Extra options are appended as given, so they must begin with a space, as in deliver("
    // --json").
    std::string deliver(const std::string& more = "") const
    {
        return "deliver " + quoted(document().string()) + workdir() + more;
    }

    TempFolder documents;
    TempFolder work;
};

TEST_F(DeliverCommand, SummaryAndOutputBesideTheDocument)
{
    const Outcome outcome = runCli(deliver());

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(outcome.out.find("Actividades escritas: 1 (1 clases y 0 tareas)."), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("no colocada: 1 (MAT/1ESOA/0/0)"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find(output().string()), std::string::npos) << outcome.out;
    ASSERT_TRUE(fs::exists(output()));
}

TEST_F(DeliverCommand, JsonSummary)
{
    const Outcome outcome = runCli(deliver(" --json"));

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(isJson(outcome.out)) << outcome.out;
    EXPECT_NE(outcome.out.find("\"lessons\":1,\"tasks\":0"), std::string::npos) << outcome.out;
}

TEST_F(DeliverCommand, FailuresGiveTheirExitCodeAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<std::string()> arguments;
        int exitCode;
        std::string errorText;
    };
    // The cases share one fixture and run in order, so their removals add up: the SOLUC case runs
    // with DIASHORAST already gone and still expects exit 3 and the SOLUC message, so a missing
    // solution must be reported before a missing table.
    const std::vector<Case> cases = {
        {"usage: no document", [] {}, [] { return std::string("deliver"); }, 2, "quelvane-cli:"},
        {"document missing", [] {},
         [&] { return "deliver " + quoted((documents.path() / "otro.xml").string()) + workdir(); }, 3,
         "No existe archivo XML o Solución. No existe el documento del centro"},
        {"table missing", [&] { fs::remove(dbase::tableFile(work.path(), tables::DIASHORAST)); },
         [&] { return deliver(); }, 1, "DIASHORAST"},
        {"SOLUC missing", [&] { fs::remove(dbase::tableFile(work.path(), tables::SOLUC)); }, [&] { return deliver(); },
         3, "No existe archivo XML o Solución. No existe la solución SOLUC.DBF"},
    };
    for (const Case& c : cases) {
        c.prepare();
        const Outcome outcome = runCli(c.arguments());
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.errorText), std::string::npos) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_FALSE(fs::exists(output())) << c.name;
    }
}

// The timetable document that a delivery replaces is kept, named with the command that puts it
// back; and a centre document of another centre than the tables stops the run with exit 1.
TEST_F(DeliverCommand, KeepsTheReplacedTimetableAndRefusesAnotherCentre)
{
    TempFolder stores;
    // A store in a fresh folder, passed to every run of this test, so later runs can list and
    // restore what the delivery keeps.
    const std::string environment = "QUELVANE_BACKUP_DIR=" + quoted((stores.path() / "store").string());
    ASSERT_EQ(runCli("intake " + quoted(document().string()) + workdir(), environment).exitCode, 0);
    // A hand-written document in the output's place, which the delivery replaces and must keep.
    writeFile(output(), "<hecho a mano/>");

    const Outcome delivered = runCli(deliver(), environment);
    ASSERT_EQ(delivered.exitCode, 0) << delivered.err;
    const std::string marker = "quelvane-cli restore-timetable ";
    const std::size_t at = delivered.out.find(marker);
    ASSERT_NE(at, std::string::npos) << delivered.out;
    // The id runs from the end of the marker to the end of its line: the newline's position minus
    // at minus the marker's length, so for "restore-timetable X" followed by a newline it takes
    // exactly X.
    const std::string id = delivered.out.substr(at + marker.size(), delivered.out.find('\n', at) - at - marker.size());

    const Outcome listed = runCli("timetables --json", environment);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_TRUE(isJson(listed.out)) << listed.out;
    // The kept document is listed first, under the id the delivery printed.
    EXPECT_NE(listed.out.find("\"timetables\":[{\"id\":\"" + id + "\""), std::string::npos) << listed.out;

    const Outcome restored = runCli("restore-timetable " + id + " --json", environment);
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_TRUE(isJson(restored.out)) << restored.out;
    // Restoring puts the hand-written content back in place of the delivered one.
    EXPECT_EQ(quelvane::testsupport::readFile(output()), "<hecho a mano/>");
    // A restore without an id is a usage error; an id the store does not hold exits with 1.
    EXPECT_EQ(runCli("restore-timetable", environment).exitCode, 2);
    EXPECT_EQ(runCli("restore-timetable 20990101-000000-000-nada", environment).exitCode, 1);

    // While another run replaces the document, neither a delivery nor a restore of it goes on.
    {
        // The lock is held on the store's timetables folder for the output document only until the
        // closing brace, so the other-centre check below runs without it.
        const delivery::TimetableLock anotherRun(stores.path() / "store" / "timetables", output());
        const Outcome restoring = runCli("restore-timetable " + id + " --json", environment);
        EXPECT_EQ(restoring.exitCode, 1);
        EXPECT_NE(restoring.out.find("\"code\":\"fileInUse\""), std::string::npos) << restoring.out;
        const Outcome delivering = runCli(deliver(), environment);
        EXPECT_EQ(delivering.exitCode, 1);
        EXPECT_NE(delivering.err.find("Otra entrega de horarios está escribiendo el documento de horario"),
                  std::string::npos)
            << delivering.err;
        EXPECT_EQ(quelvane::testsupport::readFile(output()), "<hecho a mano/>");
    }

    std::string other = centreDocument;
    // Only the first occurrence of the eight-character code, the Codigo attribute of Centro, is
    // changed.
    other.replace(other.find("38001234"), 8, "38009999");
    writeFile(documents.path() / "otro.xml", other);
    const Outcome refused
        = runCli("deliver " + quoted((documents.path() / "otro.xml").string()) + workdir(), environment);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("es del centro 38009999, pero las tablas de trabajo se cargaron del centro 38001234"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(documents.path() / "ResultadoVortimootro.xml"));
}

} // namespace
} // namespace quelvane::cli

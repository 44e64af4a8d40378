/*
 * End-to-end tests of runIntake and its dry run checkIntake on a working folder prepared as the
 * host leaves it. A successful run replaces the tables, deletes the course table, its index and a
 * leftover ASIGNOMT index, and keeps SOLUC.DBF and files of the school's own. It reports row
 * counts per table in load order. Failing inputs, and files held open by another holder, stop both
 * entry points with the same error text and leave every file as it was. Other tests cover tidying
 * staging folders, finding the course table in any letter case, rejecting a missing working
 * folder, and giving the same tables when the same document is run twice.
 */
#include "IntakeTestSupport.h"
#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/Files.h"
#include "intake/Check.h"
#include "intake/Intake.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quelvane::intake {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// A small centre with every collection the loaders read.
std::string smallCentre(const std::string& hours = "03,00", const std::string& lastStart = "09:50")
{
    // MAT appears twice, so every run leaves one subject out. The second Aula has no code, and
    // hours and lastStart can be replaced to make a failing document.
    return centre("<Materias><Materia Codigo=\"MAT\" Denominacion=\"Matemáticas\"/>"
                  "<Materia Codigo=\"LEN\" Denominacion=\"Lengua\"/><Materia Codigo=\"MAT\" Denominacion=\"Otra\"/>"
                  "</Materias>"
                  "<TiposActividad><TipoActividad Codigo=\"GUA\" Denominacion=\"Guardia\"/>"
                  "<TipoActividad Codigo=\"REC\" Denominacion=\"Recreo\"/></TiposActividad>"
                  "<Profesores><Profesor Codigo=\"P1\" Nombre=\"Ana\" Apellido1=\"Ruiz\" Apellido2=\"Gil\"/>"
                  "<Profesor Codigo=\"P2\" Nombre=\"Luis\" Apellido1=\"Díaz\" Apellido2=\"\"/></Profesores>"
                  "<Aulas><Aula Codigo=\"A1\" Denominacion=\"Aula 1\"/><Aula Denominacion=\"Laboratorio\"/></Aulas>"
                  "<Grupos><Grupo Codigo=\"1A\" Denominacion=\"1º A\" CodigoEnsenanza=\"ESO\" Turno=\"M\" Curso=\"1\" "
                  "Letra=\"A\" CodigoTutor=\"P1\"><MateriasGrupo><MateriaGrupo Codigo=\"MAT\" Horas=\"04,00\"/>"
                  "</MateriasGrupo></Grupo>"
                  "<Grupo Codigo=\"1B\" Denominacion=\"1º B\" CodigoEnsenanza=\"ESO\" Turno=\"M\" Curso=\"1\" "
                  "Letra=\"B\" CodigoTutor=\"P2\"><MateriasGrupo><MateriaGrupo Codigo=\"LEN\" Horas=\""
                  + hours
                  + "\"/></MateriasGrupo></Grupo></Grupos>"
                    "<Sesiones><Sesion Dia=\"L\" HoraInicio=\"08:00\" HoraFin=\"08:55\"/>"
                    "<Sesion Dia=\"L\" HoraInicio=\"08:55\" HoraFin=\"09:50\"/>"
                    "<Sesion Dia=\"M\" HoraInicio=\""
                  + lastStart + "\" HoraFin=\"10:45\"/></Sesiones>");
}

// A working folder as the host leaves it: the tables of an earlier intake, the host's course
// table, its solution and a file of the school's own.
class WorkingFolder : public DocumentsAndWorkingFolder {
protected:
    void SetUp() override
    {
        // The earlier intake is made through intakeElsewhere, so the folder holds real tables
        // while the test's own backup store stays empty.
        intakeElsewhere(document("anterior.xml",
                                 centre("<Materias><Materia Codigo=\"OLD\"/><Materia Codigo=\"OLD2\"/></Materias>")),
                        work.path());
        writeFile(work.path() / "CURSOST.DBF", "courses");
        writeFile(work.path() / "CURSOST.MDX", "course index");
        writeFile(work.path() / "ASIGNOMT.MDX", "an index left by the host");
        writeFile(work.path() / "SOLUC.DBF", "solution");
        writeFile(work.path() / "notas.txt", "school notes");
    }
};

TEST_F(WorkingFolder, ReplacesTheTablesAndRemovesTheCourseTable)
{
    // Only the host's course table is removed, with its index; SOLUC.DBF and notas.txt are kept.
    const IntakeSummary summary = runIntake(store::Store::ofUser(), document("centro.xml", smallCentre()), work.path());

    // Neither CURSOST file nor ASIGNOMT.MDX is left, COUNTSES.MDX is written anew, and
    // ".quelvane-lock" stays in the folder after the run.
    EXPECT_EQ(quelvane::testsupport::namesIn(work.path()),
              (std::vector<std::string> {".quelvane-lock", "ASIGNOMT.DBF", "ASIGT.DBF", "AULAT.DBF", "COUNTSES.DBF",
                                         "COUNTSES.MDX", "DIASHORAST.DBF", "GRUPOST.DBF", "PROFT.DBF", "SOLUC.DBF",
                                         "notas.txt"}));
    EXPECT_EQ(column(work.path(), "ASIGNOMT", "COD"), (std::vector<std::string> {"MAT", "LEN", "GUA", "REC"}));
    EXPECT_EQ(column(work.path(), "GRUPOST", "TUTOR"), (std::vector<std::string> {"P1", "P2"}));

    // ASIGNOMT has 4 rows: MAT, LEN, GUA and REC, with the second MAT left out. AULAT counts the
    // Aula without a code, DIASHORAST counts the three sessions, and ASIGT has one row per group
    // subject.
    const std::vector<TableRows> expected {{"ASIGNOMT", 4},   {"PROFT", 2},    {"AULAT", 2}, {"GRUPOST", 2},
                                           {"DIASHORAST", 3}, {"COUNTSES", 1}, {"ASIGT", 2}};
    ASSERT_EQ(summary.tables.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(summary.tables[i].table, expected[i].table);
        EXPECT_EQ(summary.tables[i].rows, expected[i].rows) << expected[i].table;
    }
    ASSERT_EQ(summary.leftOut.size(), 1u);
    EXPECT_EQ(summary.leftOut[0].loader, "CargarMaterias");
    EXPECT_EQ(summary.leftOut[0].code, "MAT");
}

// What a run killed half-way leaves behind: the run that next holds the folder alone tidies every
// staging folder, young or old, as no other run can be building in one; old tables that a swap
// put aside without a record to say what they are, and folders not of this program, stay.
TEST_F(WorkingFolder, AbandonedStagingFoldersAreRemoved)
{
    // Every folder except the young one is dated two hours back, so removal is seen not to depend
    // on age.
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const std::map<std::string, bool> leftBehind {{".quelvane-intake-oldoldoldold", false},
                                                  {".quelvane-restore-oldoldoldold", false},
                                                  {".quelvane-intake-youngyoungyo", false},
                                                  {".quelvane-aside-oldoldoldold", true},
                                                  {".escuela-intake-oldoldoldold", true}};
    // Each folder gets a PROFT.DBF, and the test checks that file after the run because it shows
    // whether the folder's contents were removed.
    for (const auto& [name, kept] : leftBehind) {
        fs::create_directory(work.path() / name);
        writeFile(work.path() / name / "PROFT.DBF", "a table");
        std::error_code error;
        if (name.find("young") == std::string::npos)
            platform::setWriteTime(work.path() / name, twoHoursAgo, error);
        ASSERT_FALSE(error) << error.message();
    }

    runIntake(store::Store::ofUser(), document("centro.xml", smallCentre()), work.path());

    for (const auto& [name, kept] : leftBehind)
        EXPECT_EQ(fs::exists(work.path() / name / "PROFT.DBF"), kept) << name;
}

// The course table is written in lower case to show that it is found and removed without an exact
// name match.
TEST_F(WorkingFolder, CourseTableFoundWhateverItsLetterCase)
{
    fs::remove(work.path() / "CURSOST.DBF");
    writeFile(work.path() / "cursost.dbf", "courses");
    runIntake(store::Store::ofUser(), document("centro.xml", smallCentre()), work.path());
    EXPECT_FALSE(fs::exists(work.path() / "cursost.dbf"));
}

// Whatever stops a run stops its dry run (check) too, with the same error, and both leave the
// working folder byte for byte as it was.
struct FailureCase {
    const char* title;
    std::string fileName;
    std::optional<std::string> documentText; // nothing: the file is not there
    std::string heldFile; // held open by another holder during the run
    std::string messagePart;
};

class FailedRun : public WorkingFolder, public testing::WithParamInterface<FailureCase> { };

TEST_P(FailedRun, StopsTheRunAndItsCheckLeavingTheWorkingFolderAsItWas)
{
    const FailureCase& c = GetParam();
    // Without documentText the path points at a file never written, which is the missing-document
    // case.
    const fs::path file = c.documentText ? document(c.fileName, *c.documentText) : documents.path() / c.fileName;
    std::optional<platform::ExclusiveFile> held;
    // The file is held before the snapshot is taken, so both snapshots are taken while it is held.
    if (!c.heldFile.empty())
        held.emplace(work.path() / c.heldFile);
    const auto before = snapshot(work.path());

    // The dry run goes first and must leave the folder unchanged, so the real run that follows
    // meets the same state.
    const std::optional<std::string> checked = errorOf([&] { checkIntake(store::Store::ofUser(), file, work.path()); });
    EXPECT_EQ(snapshot(work.path()), before);

    std::optional<std::string> real;
    try {
        runIntake(store::Store::ofUser(), file, work.path());
        ADD_FAILURE() << "the run should have stopped";
    } catch (const MissingInput& error) {
        real = "MissingInput: " + std::string(error.what());
        EXPECT_EQ(c.messagePart, "No existe archivo");
        EXPECT_EQ(error.headline(), "No existe archivo");
        EXPECT_NE(error.detail().find(file.string()), std::string::npos) << error.detail();
    } catch (const Error& error) {
        real = error.what();
        EXPECT_NE(real->find(c.messagePart), std::string::npos) << *real;
    }

    // Pictured while still held, as before the run: on Windows nobody may read a held file.
    EXPECT_EQ(snapshot(work.path()), before);
    // The holder is released only after the second snapshot, so the holder's own file does not
    // change between the two pictures.
    held.reset();
    ASSERT_TRUE(checked && real);
    // The dry run lists every bad value where the real run names the first: the same text, within.
    EXPECT_NE(checked->find(*real), std::string::npos) << *checked << "\n" << *real;
}

// The last three cases hold a file open, either a table the run must replace or one of the course
// files it must delete, and each message has to name that file.
INSTANTIATE_TEST_SUITE_P(
    RunIntake, FailedRun,
    testing::Values(
        FailureCase {"missing_document", "no-esta.xml", std::nullopt, "", "No existe archivo"},
        FailureCase {"not_well_formed", "roto.xml", "<Centro><Materias></Centro>", "", "roto.xml"},
        FailureCase {"root_not_centro", "otro.xml", "<Horario/>", "", "Centro"},
        FailureCase {"hours_not_a_number", "horas.xml", smallCentre("3.5"), "", "3.5"},
        FailureCase {"time_not_hh_mm", "hora.xml", smallCentre("03,00", "9:50"), "", "HoraInicio vale «9:50»"},
        FailureCase {"table_held_by_another", "centro.xml", smallCentre(), "ASIGT.DBF", "ASIGT"},
        FailureCase {"course_index_held_by_another", "centro.xml", smallCentre(), "CURSOST.MDX", "CURSOST.MDX"},
        FailureCase {"course_table_held_by_another", "centro.xml", smallCentre(), "CURSOST.DBF", "CURSOST.DBF"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.title); });

TEST(RunIntake, WorkingFolderMustExist)
{
    // The documents' folder doubles as the parent of a working folder that is never created.
    TempFolder documents;
    writeFile(documents.path() / "centro.xml", smallCentre());
    EXPECT_THROW(runIntake(store::Store::ofUser(), documents.path() / "centro.xml", documents.path() / "no-existe"),
                 Error);
}

// The bytes of a table file with its dates blanked, so that runs on different days compare equal.
std::string withoutDates(const fs::path& file, std::string bytes)
{
    // Three bytes from the given offset are zeroed, bounded by the file's size, so a short file
    // such as the lock file is never indexed past its end.
    const auto blank = [&bytes](std::size_t from) {
        for (std::size_t i = from; i < from + 3 && i < bytes.size(); ++i)
            bytes[i] = 0;
    };
    blank(1);
    // The comparison is case-sensitive, so the second range is blanked only in files named with an
    // upper-case ".MDX".
    if (file.extension() == ".MDX")
        blank(44);
    return bytes;
}

TEST_F(WorkingFolder, SameDocumentTwiceGivesTheSameTables)
{
    // The second run replaces the tables of the first. Blanking the date bytes lets every other
    // byte of every file be compared, including the lock file and SOLUC.DBF.
    const fs::path file = document("centro.xml", smallCentre());
    runIntake(store::Store::ofUser(), file, work.path());
    std::map<std::string, std::string> first;
    for (const auto& [name, bytes] : snapshot(work.path()))
        first[name] = withoutDates(name, bytes);
    runIntake(store::Store::ofUser(), file, work.path());
    std::map<std::string, std::string> second;
    for (const auto& [name, bytes] : snapshot(work.path()))
        second[name] = withoutDates(name, bytes);
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace quelvane::intake

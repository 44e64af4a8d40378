/*
 * Runs the intake command on a document with a repeated subject code, a room without a code and a
 * group whose tutor P9 appears nowhere else, in a working folder that already holds files of an
 * earlier run. The tests check the text and JSON summaries, which tables are written or removed,
 * and that QUELVANE_WORKDIR can take the place of --workdir.
 */
#include "CliTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace quelvane::cli {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

const std::string centreDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="1" Nombre="IES Prueba">
  <Materias><Materia Codigo="MAT" Denominacion="Matemáticas"/><Materia Codigo="MAT" Denominacion="Otra"/>
    <Materia Codigo="LEN" Denominacion="Lengua &quot;castellana&quot;"/></Materias>
  <Aulas><Aula Codigo="A1" Denominacion="Aula 1"/><Aula Denominacion="Laboratorio de Física"/></Aulas>
  <Grupos><Grupo Codigo="G1" Denominacion="Grupo 1" CodigoTutor="P9"/><Grupo Codigo="G2" Denominacion="Grupo 2"/></Grupos>
</Centro>
)";

class IntakeCommand : public testing::Test {
protected:
    void SetUp() override
    {
        writeFile(documents.path() / "centro.xml", centreDocument);
        // Files of an earlier run: intake has to write ASIGNOMT over its old content and leave no
        // CURSOST behind.
        writeFile(work.path() / "ASIGNOMT.DBF", "old table");
        writeFile(work.path() / "CURSOST.DBF", "old courses");
    }

    std::string intake(const std::string& document, const std::string& more = "") const
    {
        return "intake " + quoted((documents.path() / document).string()) + " --workdir " + quoted(work.path().string())
            + more;
    }

    TempFolder documents;
    TempFolder work;
};

TEST_F(IntakeCommand, SummaryOnSuccess)
{
    const Outcome outcome = runCli(intake("centro.xml"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // Two rows, not three: the second MAT is left out, with a warning that names it.
    EXPECT_NE(outcome.out.find("ASIGNOMT: 2 filas"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("la materia MAT ("), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Laboratorio de Física"), std::string::npos) << outcome.out;
    EXPECT_TRUE(fs::exists(work.path() / "ASIGT.DBF"));
    // Intake leaves no CURSOST.DBF, even though one was there before it ran.
    EXPECT_FALSE(fs::exists(work.path() / "CURSOST.DBF"));
}

TEST_F(IntakeCommand, JsonSummary)
{
    const Outcome outcome = runCli(intake("centro.xml", " --json"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(isJson(outcome.out)) << outcome.out;
    EXPECT_NE(outcome.out.find("{\"table\":\"ASIGNOMT\",\"rows\":2}"), std::string::npos) << outcome.out;
    // The top-level warnings: what was left out and what leads nowhere, as the summary words them.
    EXPECT_NE(outcome.out.find("\"warnings\":[\"Línea 3: la materia MAT (Otra) no se ha cargado: el código ya es de "
                               "Matemáticas, línea 3.\",\"Línea 6: el grupo G1 (Grupo 1) tiene como tutor a P9,"),
              std::string::npos)
        << outcome.out;
}

TEST_F(IntakeCommand, WorkingFolderFromTheEnvironment)
{
    // Without --workdir the working folder comes only from the environment assignment placed
    // before the command.
    const Outcome outcome = runCli("intake " + quoted((documents.path() / "centro.xml").string()),
                                   "QUELVANE_WORKDIR=" + quoted(work.path().string()));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(work.path() / "ASIGT.DBF"));
}

} // namespace
} // namespace quelvane::cli

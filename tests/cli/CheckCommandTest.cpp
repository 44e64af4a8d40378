/*
 * The check command is a dry run. It prints each table's row count, the differences per key
 * against the tables already in the working folder, and the files an intake would delete. The
 * working folder must stay identical, and no backup store may be created.
 */
#include "CliSafetySupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace quelvane::cli {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

class CheckCommand : public SafetyCommand, public testing::Test { };

TEST_F(CheckCommand, ReportsWithoutTouchingTheFolder)
{
    const auto before = snapshot(work.path());
    const Outcome outcome = run("check " + document("centro.xml"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(outcome.out.find("Prueba de la carga: no se ha cambiado nada"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("  ASIGNOMT: 2 filas\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Laboratorio de Física"), std::string::npos) << outcome.out;
    // ASIGNOMT is compared on its key COD: it would hold 2 rows, with one key new, one gone and
    // one changed.
    EXPECT_NE(outcome.out.find("  ASIGNOMT (clave COD): ahora 2 filas; 1 nueva, 1 quitada, 1 cambiada\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("Se borrarían: CURSOST.DBF\n"), std::string::npos) << outcome.out;
    EXPECT_EQ(snapshot(work.path()), before);
    EXPECT_FALSE(fs::exists(store()));
}

TEST_F(CheckCommand, JsonReport)
{
    const Outcome outcome = run("check " + document("centro.xml") + " --json");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(isJson(outcome.out)) << outcome.out;
    // JSON puts the row counts under summary.tables and lists the added and removed keys by name.
    EXPECT_NE(outcome.out.find("\"summary\":{\"tables\":[{\"table\":\"ASIGNOMT\",\"rows\":2}"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\"added\":[\"LEN\"],\"removed\":[\"OLD\"]"), std::string::npos) << outcome.out;
}

} // namespace
} // namespace quelvane::cli
